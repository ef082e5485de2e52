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

const QPixmap& PictureStore::picture(quiz::PictureId id) {
    QPixmap& picture = pictures_[static_cast<std::size_t>(id)];
    if (picture.isNull())
        picture.load(QString::fromLatin1(resourcePath(id)));
    return picture;
}

const QPixmap* PictureStore::decoded(quiz::PictureId id) const {
    const QPixmap& picture = pictures_[static_cast<std::size_t>(id)];
    return picture.isNull() ? nullptr : &picture;
}

} // namespace ui
