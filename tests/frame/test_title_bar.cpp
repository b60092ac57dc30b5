// The frame the layer draws where a Wayland compositor draws none: where it puts the contents,
// and what its close box and caption do with the mouse.
#include "frame/TitleBar.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A 200 by 150 window with one label at (10, 20), framed at the given scale.
struct Framed {
    QWidget window;
    QLabel* control = new QLabel(QStringLiteral("uno"), &window);
    TitleBar* bar = nullptr;

    explicit Framed(const PixelScale& scale)
    {
        window.setWindowTitle(QStringLiteral("Trivanel?"));
        window.resize(200, 150);
        control->setGeometry(10, 20, 50, 17);
        TitleBar::frame(window, scale);
        // bar is the TitleBar that frame() added as a child, or null if it added none.
        bar = window.findChild<TitleBar*>();
    }
};

// The design's frame scaled: edge lines of the scale's whole factor, three of them; a caption
// of 18 design pixels and one line below it.
QMargins expectedEdges(const PixelScale& scale)
{
    // With a whole factor of 1 and scaled(18) equal to 18, this gives 3, 22, 3, 3 for left, top,
    // right and bottom.
    const int edge = 3 * scale.wholeFactor();
    return {edge, edge + scale.scaled(18) + scale.wholeFactor(), edge, edge};
}

QPoint closeBoxMiddle(const QWidget& window, const PixelScale& scale)
{
    // The close box is 16 design pixels wide, 2 from the right edge line, centred in the caption's
    // height; at factor 1 on the 206-wide framed window that is (193, 12).
    const int edge = 3 * scale.wholeFactor();
    return {window.width() - edge - scale.scaled(2) - scale.scaled(16) / 2,
        edge + scale.scaled(18) / 2};
}

} // namespace

class TestTitleBar : public QObject {
    Q_OBJECT
private slots:
    void frameMovesTheContentsInAndGrowsTheWindow_data()
    {
        QTest::addColumn<int>("textHeight");
        QTest::newRow("96 dpi") << 13;
        QTest::newRow("144 dpi") << 20;
        QTest::newRow("192 dpi") << 27;
    }

    void frameMovesTheContentsInAndGrowsTheWindow()
    {
        QFETCH(int, textHeight);
        const PixelScale scale(textHeight);
        const QMargins edges = expectedEdges(scale);
        Framed framed(scale);
        QVERIFY(framed.bar != nullptr);
        // Framing grows the window by the margins instead of shrinking the client area, shifts the
        // placed child by the left and top margins, and lays the bar over the whole window.
        QCOMPARE(framed.window.size(), QSize(200, 150).grownBy(edges));
        QCOMPARE(framed.control->pos(), QPoint(10 + edges.left(), 20 + edges.top()));
        QCOMPARE(framed.bar->geometry(), framed.window.rect());

        QWidget withLayout;
        auto* layout = new QVBoxLayout(&withLayout);
        layout->setContentsMargins(5, 6, 7, 8);
        // With a layout, the edges are added to its own contents margins instead of the children
        // being moved.
        TitleBar::frame(withLayout, scale);
        QCOMPARE(layout->contentsMargins(), QMargins(5, 6, 7, 8) + edges);
    }

    // The bar lies over the whole window, but only its frame takes the mouse.
    void onlyTheFrameTakesTheMouse()
    {
        const PixelScale scale;
        Framed framed(scale);
        framed.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&framed.window));
        // (40, 10) lies in the caption strip; (100, 100) is in the client area where no child is.
        const QPoint caption(40, 10), client(100, 100);
        QCOMPARE(framed.window.childAt(caption), framed.bar);
        QCOMPARE(framed.window.childAt(framed.control->geometry().center()), framed.control);
        // childAt gives null in the empty client area, so the bar lying over the window lets the
        // mouse through there.
        QCOMPARE(framed.window.childAt(client), nullptr);

        const auto pressAt = [](QPoint at) {
            return QMouseEvent(
                QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        };
        const QWindow* handle = framed.window.windowHandle();
        const QMouseEvent onCaption = pressAt(caption), inClient = pressAt(client);
        // For the window's handle the answer depends on where the press is; an event sent to the
        // bar counts even at a client point, and one sent to the label does not even at a caption
        // point.
        QVERIFY(TitleBar::isFor(framed.window, handle, &onCaption));
        QVERIFY(!TitleBar::isFor(framed.window, handle, &inClient));
        QVERIFY(TitleBar::isFor(framed.window, framed.bar, &inClient));
        QVERIFY(!TitleBar::isFor(framed.window, framed.control, &onCaption));
    }

    void closeBoxClosesOnReleaseOverIt_data()
    {
        QTest::addColumn<int>("textHeight");
        QTest::addColumn<QPoint>("releaseOffset");
        QTest::addColumn<bool>("closes");
        QTest::newRow("96 dpi") << 13 << QPoint() << true;
        QTest::newRow("144 dpi") << 20 << QPoint() << true;
        // 40 pixels left of the box's middle, well past its half-width of 8 when scaled(16) is 16.
        QTest::newRow("released off the box") << 13 << QPoint(-40, 0) << false;
    }

    void closeBoxClosesOnReleaseOverIt()
    {
        QFETCH(int, textHeight);
        QFETCH(QPoint, releaseOffset);
        QFETCH(bool, closes);
        const PixelScale scale(textHeight);
        Framed framed(scale);
        framed.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&framed.window));
        const QPoint box = closeBoxMiddle(framed.window, scale);
        // Press, move and release all go to the bar, so only the release position decides whether
        // the window closes.
        QTest::mousePress(framed.bar, Qt::LeftButton, {}, box);
        QTest::mouseMove(framed.bar, box + releaseOffset);
        QTest::mouseRelease(framed.bar, Qt::LeftButton, {}, box + releaseOffset);
        // Closing hides the window, so its visibility after the release shows whether the box
        // acted.
        QCOMPARE(framed.window.isVisible(), !closes);
    }
};

QTEST_MAIN(TestTitleBar)
#include "test_title_bar.moc"
