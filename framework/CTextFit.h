#pragma once

#include <QRect>
#include <vector>

class QWidget;

// Makes the texts of a page's controls fit the boxes its template gives them. A control keeps
// its place; one whose text does not fit grows to the right, as far as the page and the
// controls beside it allow.
class CTextFit
{
public:
    struct Box
    {
        QWidget* control = nullptr;
        bool oneLine = false; // drawn on a single line, never wrapped
    };

    // The width the control needs to show its whole text on one line, or 0 for a control that
    // has no text of its own to show (images, edits, cut-off labels).
    static int NeededWidth(const QWidget* control);
    // Whether a word-wrapped label shows its whole text at this width within its height.
    static bool WrapFits(const QWidget* label, int width);

    // Grows the boxes that need it. Obstacles are the other controls of the same page that lie
    // to the right of a box at its rows; controls that already overlap it (backgrounds) are not.
    static void Fit(const std::vector<Box>& boxes, const std::vector<QWidget*>& controls, int pageWidth);
};
