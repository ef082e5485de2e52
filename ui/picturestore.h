// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "quiz/questiontable.h"

#include <array>

#include <QPixmap>
#include <QString>

namespace ui {

// What a picture shows, for a player who cannot see it. The fractals are not named: their names
// are the answers to the questions they illustrate.
QString pictureDescription(quiz::PictureId id);

// The three built-in pictures, decoded from the program's resources the first time each is asked
// for and kept until the program ends. Every request for an identifier returns the same picture.
class PictureStore {
public:
    const QPixmap& picture(quiz::PictureId id);

    // The picture if it has been decoded already, else nullptr; decodes nothing.
    const QPixmap* decoded(quiz::PictureId id) const;

private:
    std::array<QPixmap, 3> pictures_;
};

} // namespace ui
