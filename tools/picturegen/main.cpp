// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// picturegen: renders the quiz's illustrations into a directory.
//
//   picturegen <output-directory>
//
// writes pic1.jpg (the Mandelbrot set), pic2.bmp (the engraved town map with
// its seven bridges) and pic3.bmp (a Julia set).  The output depends only on
// this code, so running it twice gives byte-identical files.

#include "fractals.h"
#include "quantize.h"
#include "townmap.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageWriter>
#include <QTextStream>

namespace {

bool save(const QImage& image, const QString& path, const QByteArray& format,
          bool progressive = false) {
    QImageWriter writer(path, format);
    if (format == "jpeg") {
        writer.setQuality(90);
        writer.setOptimizedWrite(true);
        writer.setProgressiveScanWrite(progressive);
    }
    if (!writer.write(image)) {
        QTextStream(stderr) << "picturegen: cannot write " << path << ": " << writer.errorString()
                            << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    // The application object is only there so that the JPEG plugin is found.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: picturegen <output-directory>\n";
        return 2;
    }
    const QDir dir(args.at(1));
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        QTextStream(stderr) << "picturegen: cannot create " << dir.path() << '\n';
        return 1;
    }

    bool ok = true;
    ok &= save(picturegen::renderMandelbrot(400, 303), dir.filePath(QStringLiteral("pic1.jpg")),
               "jpeg", true);
    const picturegen::TownMap map = picturegen::renderTownMap(302, 238);
    ok &= save(picturegen::quantizeTo256(map.image, map.keptColours),
               dir.filePath(QStringLiteral("pic2.bmp")), "bmp");
    ok &= save(picturegen::renderJulia(256, 192), dir.filePath(QStringLiteral("pic3.bmp")), "bmp");
    return ok ? 0 : 1;
}
