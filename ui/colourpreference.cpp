// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "colourpreference.h"

#include "textcolour.h"

#include <optional>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPalette>
#include <QStyleHints>

namespace ui {

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
namespace {

// The desktop portal's settings, and the preference among them: 0 none, 1 dark, 2 light.
constexpr QLatin1String kPortal("org.freedesktop.portal.Desktop");
constexpr QLatin1String kPortalPath("/org/freedesktop/portal/desktop");
constexpr QLatin1String kSettings("org.freedesktop.portal.Settings");
constexpr QLatin1String kAppearance("org.freedesktop.appearance");
constexpr QLatin1String kColourScheme("color-scheme");
constexpr uint kPrefersDark = 1;

bool lightFace(const QPalette& palette) {
    const QColor face = palette.color(QPalette::Window);
    return contrastRatio(face, Qt::black) >= contrastRatio(face, Qt::white);
}

// GNOME's dark colours: the window, buttons, texts and the accent. The ground of the options'
// circles (Base) is the buttons' colour, as in GNOME's dark style, where it stands out from the
// window; the darker ground of GNOME's text views would hide the circles.
QPalette darkPalette() {
    const QColor window(0x22, 0x22, 0x26), button(0x38, 0x38, 0x3c);
    const QColor text(Qt::white), dimmed(255, 255, 255, 128);
    const QColor accent(0x35, 0x84, 0xe4), link(0x78, 0xae, 0xed);
    QPalette palette(button, window); // the bevels' shades from the button colour
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, button);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, text);
    palette.setColor(QPalette::ToolTipBase, button);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, dimmed);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, text);
    palette.setColor(QPalette::Link, link);
    palette.setColor(QPalette::LinkVisited, link);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    palette.setColor(QPalette::Accent, accent);
#endif
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dimmed);
    return palette;
}

// The portal's answer is taken over the toolkit's word: Qt 6.8's built-in GNOME theme never says
// Dark, and Qt 6.11's GTK theme says Light at start-up under a dark preference until the
// preference next changes.
class DarkPreference final : public QObject {
    Q_OBJECT
public:
    explicit DarkPreference(QObject* parent)
        : QObject(parent) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // A slot's signature is written without spaces.
        // clang-format off
        bus.connect(QString(kPortal), QString(kPortalPath), QString(kSettings),
                    QStringLiteral("SettingChanged"), this,
                    SLOT(settingChanged(QString,QString,QDBusVariant)));
        // clang-format on
        QDBusMessage read = QDBusMessage::createMethodCall(kPortal, kPortalPath, kSettings,
                                                           QStringLiteral("ReadOne"));
        read << QString(kAppearance) << QString(kColourScheme);
        auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
        connect(answer, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* call) {
                    const QDBusPendingReply<QDBusVariant> reply = *call;
                    if (reply.isValid())
                        take(reply.value().variant());
                    call->deleteLater();
                });
        // After the toolkit has taken in the change itself: its theme may re-read its palette.
        connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this, [this] {
            QMetaObject::invokeMethod(this, &DarkPreference::follow, Qt::QueuedConnection);
        });
        follow();
    }

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
        if (group == kAppearance && key == kColourScheme)
            take(value.variant());
    }

private:
    void take(const QVariant& value) {
        portal_ = value.toUInt();
        follow();
    }

    bool prefersDark() const {
        return portal_ ? *portal_ == kPrefersDark
                       : QGuiApplication::styleHints()->colorScheme() == Qt::ColorScheme::Dark;
    }

    void follow() {
        // The toolkit's own palette first, then the dark one over it where that is light.
        if (own_) {
            QApplication::setPalette(QPalette());
            own_ = false;
        }
        if (prefersDark() && lightFace(QApplication::palette())) {
            QApplication::setPalette(darkPalette());
            own_ = true;
        }
    }

    std::optional<uint> portal_;
    bool own_ = false; // the dark palette is the program's, not the toolkit's
};

} // namespace

void followDarkPreference() {
    new DarkPreference(qApp);
}
#else
void followDarkPreference() {}
#endif

} // namespace ui

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include "colourpreference.moc"
#endif
