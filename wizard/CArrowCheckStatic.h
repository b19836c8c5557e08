#pragma once

#include "framework/CStatic.h"

class QPainter;

// The indicator in front of an action's label on the processing page: nothing while the
// action waits, a right-pointing triangle while it runs, a check mark once it is done. The
// control's own text is never drawn.
class CArrowCheckStatic : public CStatic
{
public:
    enum State : int { StateBlank = 0, StateArrow = 1, StateCheck = 2 };

    virtual void SetState(int state, bool redraw);
    virtual bool IsChecked() const { return m_state == StateCheck; }
    virtual bool IsArrow() const { return m_state == StateArrow; }
    int GetState() const { return m_state; }

protected:
    bool WindowProc(QEvent* event) override;
    void OnPaint();
    // Both symbols are made of one-pixel horizontal or 45-degree segments whose end point is
    // left out, in the theme's text colour, placed from the control's client size.
    virtual void DrawArrow(QPainter& dc);
    virtual void DrawCheck(QPainter& dc);

private:
    int m_state = StateBlank;
};
