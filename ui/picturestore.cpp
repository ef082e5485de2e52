// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "picturestore.h"

namespace ui {
namespace {

const char* resourcePath(quiz::PictureId id) {
    switch (id) {
    case quiz::PictureId::pic1:
        return ":/assets/pic1.jpg";
    case quiz::PictureId::pic2:
        return ":/assets/pic2.bmp";
    case quiz::PictureId::pic3:
        return ":/assets/pic3.bmp";
    }
    return "";
}

} // namespace

// A new identifier needs a case here and in resourcePath(), and a larger pictures_ array.
QString pictureDescription(quiz::PictureId id) {
    switch (id) {
    case quiz::PictureId::pic1:
        return QStringLiteral("A fractal: a black figure fringed with round bulbs, edged by bands "
                              "of yellow, red, magenta and purple on a dark blue-violet ground");
    case quiz::PictureId::pic2:
        return QStringLiteral("An old engraved map of a town on a river with an island in its "
                              "middle; each of its seven bridges is marked by a green oval");
    case quiz::PictureId::pic3:
        return QStringLiteral("A fractal: blue and violet spirals on a white ground");
    }
    return {};
}

// The reference stays good as long as the store, because the array never moves its elements. A
// load that fails leaves the picture null, so the next request tries again.
const QPixmap& PictureStore::picture(quiz::PictureId id) {
    // The identifier's value is the index, so it must be below 3.
    QPixmap& picture = pictures_[static_cast<std::size_t>(id)];
    if (picture.isNull())
        picture.load(QString::fromLatin1(resourcePath(id)));
    return picture;
}

// Also gives nullptr after a failed load, since only a null picture marks one as not decoded.
const QPixmap* PictureStore::decoded(quiz::PictureId id) const {
    const QPixmap& picture = pictures_[static_cast<std::size_t>(id)];
    return picture.isNull() ? nullptr : &picture;
}

} // namespace ui
