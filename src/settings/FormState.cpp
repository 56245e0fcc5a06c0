/*
 * Builds the resolution text a form's bounds are saved with, and computes where a form goes on
 * restore from the stored bounds, the current screen and the form's current geometry. -1 in a
 * stored field keeps the current value.
 */
#include "FormState.h"

QString ScreenResText(const QSize& screen)
{
    return QString::asprintf("%dx%d", screen.width(), screen.height());
}

QRect RestoredFormBounds(const StoredFormBounds& stored, const QSize& screen, const QRect& current,
                         bool centered)
{
    const int sw = screen.width();
    const int sh = screen.height();
    int l = current.x();
    int t = current.y();
    int w = current.width();
    int h = current.height();
    int left = stored.left;
    int top = stored.top;
    // With nothing stored, only the current geometry is used: a form at x 900, 300 wide on a
    // 1024-wide screen moves to x 724.
    if (left == -1 && top == -1 && stored.width == -1 && stored.height == -1) {
        if (centered) {
            l = (sw - w) / 2;
            t = (sh - h) / 2;
        } else {
            if (l + w > sw) {
                l = sw - w;
            }
            if (t + h > sh) {
                t = sh - h;
            }
            l = qMax(l, 0);
            t = qMax(t, 0);
        }
        return {l, t, w, h};
    }
    // On another resolution, the form moves left or up until it fits: left 1500 and width 400 on a
    // 1024 screen become 624.
    if (stored.screenRes != ScreenResText(screen)) {
        if (left + stored.width > sw) {
            left = sw - stored.width;
        }
        if (top + stored.height > sh) {
            top = sh - stored.height;
        }
    } else {
        // On the same resolution, left 1010 on a 1024-wide screen becomes 1004, so at least 20
        // pixels stay visible.
        left = qMin(left, sw - 20);
        top = qMin(top, sh - 20);
    }
    // Negative positions are clamped to 0, but -1 is left alone because it means "not stored".
    if (left < 0 && left != -1) {
        left = 0;
    }
    if (top < 0 && top != -1) {
        top = 0;
    }
    return {left != -1 ? left : l, top != -1 ? top : t, stored.width != -1 ? stored.width : w,
            stored.height != -1 ? stored.height : h};
}
