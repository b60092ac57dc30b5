/*
 * Draws a push button in the classic style: a glyph strip whose left half shows when enabled and
 * right half when disabled, the caption beside it, an outline and a dotted focus rectangle.
 * setGlyph splits and caches the halves and paintEvent reads them. Clicks go through
 * dispatchClick, which emits Click only for a visible, enabled button and shows any std::exception
 * from a handler in an error box.
 */
#include "platform/BitBtn.h"

#include "platform/ErrorBox.h"

#include <QApplication>
#include <QPainter>
#include <qdrawutil.h>

namespace {

QPixmap withBottomLeftTransparent(const QPixmap& picture)
{
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    // The bottom-left pixel names the transparent colour; every pixel of exactly that value is
    // cleared, wherever it lies.
    const QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        // After conversion to Format_ARGB32 each scan line is an array of QRgb, so pixels are
        // rewritten in place.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == transparent)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return QPixmap::fromImage(image);
}

void drawDottedRect(QPainter& painter, const QRect& r, const QColor& color)
{
    painter.setPen(color);
    // Every other pixel, starting at the top-left corner, gives the dotted look.
    for (int x = r.left(); x <= r.right(); x += 2) {
        painter.drawPoint(x, r.top());
        painter.drawPoint(x, r.bottom());
    }
    for (int y = r.top(); y <= r.bottom(); y += 2) {
        painter.drawPoint(r.left(), y);
        painter.drawPoint(r.right(), y);
    }
}

} // namespace

TBitBtn::TBitBtn(QWidget* parent)
    : QPushButton(parent)
{
    connect(this, &QAbstractButton::clicked, this, &TBitBtn::dispatchClick);
    // Whether a marked button shows its outline depends on where the focus is.
    connect(qApp, &QApplication::focusChanged, this, [this] { update(); });
}

void TBitBtn::setGlyph(const QPixmap& glyph)
{
    glyph_ = glyph;
    // For a strip 32 pixels wide, half is 16: columns 0 to 15 are the enabled picture and 16 to 31
    // the disabled one.
    const int half = glyph.width() / 2;
    enabledGlyph_ = withBottomLeftTransparent(glyph.copy(0, 0, half, glyph.height()));
    disabledGlyph_ = withBottomLeftTransparent(glyph.copy(half, 0, half, glyph.height()));
    update();
}

void TBitBtn::markDefault()
{
    markedDefault_ = true;
    update();
}

// Only turns the mark on; false leaves an earlier mark in place.
void TBitBtn::setMarkedDefault(bool marked)
{
    if (marked)
        markDefault();
}

bool TBitBtn::drawsOutline() const
{
    if (hasFocus())
        return true;
    const QWidget* focused = QApplication::focusWidget();
    // While another push button in the same window has the focus, that button wears the outline
    // instead of the marked default.
    const bool pushButtonFocused
        = qobject_cast<const QPushButton*>(focused) != nullptr && focused->window() == window();
    return markedDefault_ && !pushButtonFocused;
}

// A click can also come from an assistive client, which Qt lets press any enabled button;
// only a button the player can see and use may act.
void TBitBtn::dispatchClick()
{
    if (!isVisible() || !isEnabled())
        return;
    try {
        emit Click();
    } catch (const std::exception& error) {
        ErrorBox::show(this, QString::fromUtf8(error.what()));
    }
}

void TBitBtn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    QRect face = rect();

    // The outline takes the outermost pixel on every side, so the bevel is drawn one pixel further
    // in.
    if (drawsOutline()) {
        painter.setPen(pal.color(QPalette::Shadow));
        painter.drawRect(face.adjusted(0, 0, -1, -1));
        face.adjust(1, 1, -1, -1);
    }
    if (isDown()) {
        painter.setPen(pal.color(QPalette::Dark));
        painter.setBrush(pal.button());
        painter.drawRect(face.adjusted(0, 0, -1, -1));
        painter.setBrush(Qt::NoBrush);
    } else {
        qDrawWinButton(&painter, face, pal, false, &pal.button());
    }

    const QPixmap& picture = isEnabled() ? enabledGlyph_ : disabledGlyph_;
    const QFontMetrics metrics = fontMetrics();
    const int textWidth = metrics.horizontalAdvance(text());
    const int gap = picture.isNull() ? 0 : 4;
    const int contentWidth = (picture.isNull() ? 0 : picture.width()) + gap + textWidth;
    // A pressed button shifts glyph and caption one pixel right and down.
    const int shift = isDown() ? 1 : 0;
    int x = (width() - contentWidth) / 2 + shift;

    if (!picture.isNull()) {
        painter.drawPixmap(x, (height() - picture.height()) / 2 + shift, picture);
        x += picture.width() + gap;
    }
    const QRect textRect(x, (height() - metrics.height()) / 2 + shift, textWidth, metrics.height());
    if (isEnabled()) {
        painter.setPen(pal.color(QPalette::ButtonText));
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
    } else {
        painter.setPen(pal.color(QPalette::Light));
        // A light copy one pixel down and right, under the grey text, gives disabled text its
        // engraved look.
        painter.drawText(textRect.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, text());
        painter.setPen(pal.color(QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
    }

    if (hasFocus())
        drawDottedRect(painter, rect().adjusted(4, 4, -4, -4), pal.color(QPalette::ButtonText));
}
