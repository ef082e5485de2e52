#pragma once

#include "textlayouts.h"

#include <QLabel>

namespace ui {

// A label of plain text, wrapped at word boundaries, at the top of its box, left-aligned or
// centred. It draws exactly what QLabel draws, but lays each text out once and keeps the layout:
// the question, the result and the score change at every answer, the headings that touch the
// result and the score are redrawn with them, and laying out text (shaping and line breaking) is
// a large part of redrawing the window after an answer. The label's box and font never change
// once it is shown.
class WrappedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit WrappedLabel(QWidget* parent = nullptr);

    // Lays out a text this label will show and draws it once off screen, so that showing it later
    // needs no newly rendered glyphs, and with `keep`, not even its layout.
    void Prepare(const QString& text, bool keep = true);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int Flags() const { return int(alignment()) | Qt::TextWordWrap; }

    TextLayouts layouts_;
};

} // namespace ui
