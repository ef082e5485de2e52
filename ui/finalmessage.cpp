#include "finalmessage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace ui {
namespace {

// Swallows auto-repeated keys: an Enter held down from answering the last question must not
// dismiss the final message before the player has read it.
class KeyRepeatFilter final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
            event->type() == QEvent::ShortcutOverride)
            return static_cast<QKeyEvent*>(event)->isAutoRepeat();
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void ShowFinalMessageBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("rorezeviredavir"), text, QMessageBox::Ok,
                    parent);
    box.setTextFormat(Qt::PlainText);              // keeps the three spaces before "Thanks"
    box.button(QMessageBox::Ok)->setIcon(QIcon()); // a plain OK, whatever the style's habit
    KeyRepeatFilter filter;
    qApp->installEventFilter(&filter);
    box.exec();
}

} // namespace ui
