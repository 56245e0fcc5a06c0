#pragma once

#include <QObject>

class QDrag;

// What a running drag does after a key or button change.
enum class TDragContinue { Continue, Drop, Cancel };

// The rule of the drop source of tree and list: Escape or any mouse button other than the
// dragging one cancels; the drag goes on while the dragging button is held, else it drops.
TDragContinue QueryContinueDrag(bool escapePressed, Qt::MouseButtons buttons,
                                Qt::MouseButton dragButton);

// The drop source of a drag started by the shell tree or list: remembers the button that
// started it and applies QueryContinueDrag to the keys and buttons pressed while it runs.
// Drop targets of this program ask for it to learn which button is dragging.
class TDropSource_shlvtv : public QObject
{
    Q_OBJECT
public:
    explicit TDropSource_shlvtv(Qt::MouseButton button);
    ~TDropSource_shlvtv() override;

    Qt::MouseButton Button() const { return m_button; }

    // Runs the drag to its end; the action it ended with.
    Qt::DropAction Exec(QDrag& drag, Qt::DropActions actions);

    // The source of the drag running in this program, nullptr when none runs.
    static TDropSource_shlvtv* Active();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::MouseButton m_button;
    TDropSource_shlvtv* m_outer = nullptr;
};
