// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The yardstick for the game's start-up: the least a Qt Widgets program with a window of the
// game's size can do, one plain widget holding one label.

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(709, 505);
    QLabel label(QStringLiteral("The Quarvel Math Quiz"), &window);
    label.move(40, 24);
    window.show();
    return QApplication::exec();
}
