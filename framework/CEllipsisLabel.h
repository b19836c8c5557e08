#pragma once

#include <QLabel>

// A one-line static text that, when it does not fit, is cut with an ellipsis: at the end, or
// after the last whole word that still fits. text() keeps the whole text.
class CEllipsisLabel : public QLabel
{
public:
    enum class Mode { End, Word };

    CEllipsisLabel(Mode mode, QWidget* parent);

    // The text as drawn for the current width.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Mode m_mode;
};
