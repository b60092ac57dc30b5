#include "controls/BitBtn.h"

#include "controls/TakesAction.h"
#include "desktop/PixelScale.h"
#include "look/ClassicDrawing.h"

#include <QApplication>
#include <QPainter>

namespace {

QPixmap withBottomLeftTransparent(QPixmap picture)
{
    const QImage image = picture.toImage();
    picture.setMask(picture.createMaskFromColor(image.pixelColor(0, image.height() - 1)));
    return picture;
}

void drawDottedRect(QPainter& painter, const QRect& r, const QColor& color)
{
    painter.setPen(color);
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
    const bool pushButtonFocused
        = qobject_cast<const QPushButton*>(focused) != nullptr && focused->window() == window();
    return markedDefault_ && !pushButtonFocused;
}

// A click can also come from an assistive client, which Qt lets press any enabled button,
// hidden or under a modal box; only a button the player could use himself may act.
void TBitBtn::dispatchClick()
{
    if (takesAction(*this))
        emit Click();
}

// Every line is as thick as the pixel scale's whole factor and every inset scales with it,
// so the button looks like its 96-dpi self enlarged.
void TBitBtn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    const PixelScale scale = PixelScale::of(*this);
    const int line = scale.wholeFactor();
    QRect face = rect();

    if (drawsOutline()) {
        ClassicDrawing::drawEdge(
            painter, face, pal.color(QPalette::Shadow), pal.color(QPalette::Shadow), line);
        face.adjust(line, line, -line, -line);
    }
    if (isDown()) {
        ClassicDrawing::drawEdge(
            painter, face, pal.color(QPalette::Dark), pal.color(QPalette::Dark), line);
        painter.fillRect(face.adjusted(line, line, -line, -line), pal.button());
    } else {
        ClassicDrawing::drawRaisedButton(painter, face, pal, line);
    }

    // Enlarged pixel for pixel, by the whole factor, so the 16-colour drawing stays crisp.
    QPixmap picture = isEnabled() ? enabledGlyph_ : disabledGlyph_;
    if (line > 1 && !picture.isNull())
        picture
            = picture.scaled(picture.size() * line, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QFontMetrics metrics = fontMetrics();
    const int textWidth = metrics.horizontalAdvance(text());
    const int gap = picture.isNull() ? 0 : scale.scaled(4);
    const int contentWidth = (picture.isNull() ? 0 : picture.width()) + gap + textWidth;
    const int shift = isDown() ? line : 0;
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
        painter.drawText(textRect.translated(line, line), Qt::AlignLeft | Qt::AlignVCenter, text());
        painter.setPen(pal.color(QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
    }

    if (hasFocus()) {
        const int inset = scale.scaled(4);
        drawDottedRect(painter, rect().adjusted(inset, inset, -inset, -inset),
            pal.color(QPalette::ButtonText));
    }
}
