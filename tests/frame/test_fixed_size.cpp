// A window of fixed size under window managers that enlarge it anyway: its size and place come
// back; the player's own move stays; one that refuses the way back is left alone.
#include "frame/FixedSize.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {

constexpr QSize fixed {335, 391};
constexpr QPoint place {244, 131};

// A fixed window, and whether it was seen changed since the test's last look: a window
// manager's change reaches the widget only when the event loop runs.
struct FixedWindow : QObject {
    QWidget window;
    QPoint where; // the client area's place, as the window manager has put it
    bool seenChanged = false;

    FixedWindow()
    {
        window.setFixedSize(fixed);
        window.move(place);
        new FixedSize(window);
        window.installEventFilter(this);
        window.show();
        if (QTest::qWaitForWindowExposed(&window))
            where = window.geometry().topLeft();
    }

    bool isRight() const
    {
        return window.size() == fixed && window.geometry().topLeft() == where
            && (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) == 0;
    }
    bool cameBack() const { return seenChanged && isRight(); }
    QString geometryText() const
    {
        const QRect at = window.geometry();
        return QStringLiteral("at %1,%2 %3x%4")
            .arg(at.x())
            .arg(at.y())
            .arg(at.width())
            .arg(at.height());
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::WindowStateChange)
            seenChanged = seenChanged || !isRight();
        return false;
    }
};

// What a window manager that ignores the size hints does: the window's geometry changes under
// the widget, which does not clamp it to its fixed size as its own setGeometry would.
void asTheWindowManager(QWidget& window, const QRect& geometry)
{
    window.windowHandle()->setGeometry(geometry);
}

// A window manager that changes the geometry back each time it is restored.
class Refuser : public QObject {
public:
    explicit Refuser(QWidget& window)
        : window_(window)
    {
        window.installEventFilter(this);
    }
    int refused = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && window_.size() == fixed) {
            ++refused;
            QMetaObject::invokeMethod(
                &window_, [this] { asTheWindowManager(window_, QRect(0, 0, 600, 500)); },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget& window_;
};

} // namespace

class FixedSizeTest : public QObject {
    Q_OBJECT

private slots:
    void comesBack_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("maximized") << 0;
        QTest::newRow("fullscreen") << 1;
        QTest::newRow("resized in place") << 2;
        QTest::newRow("moved to the corner and enlarged") << 3;
    }

    void comesBack()
    {
        QFETCH(int, how);
        FixedWindow fixedWindow;
        QWidget& window = fixedWindow.window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        switch (how) {
        case 0:
            window.setWindowState(Qt::WindowMaximized);
            break;
        case 1:
            window.setWindowState(Qt::WindowFullScreen);
            break;
        case 2:
            asTheWindowManager(window, QRect(window.geometry().topLeft(), QSize(600, 500)));
            break;
        default:
            asTheWindowManager(window, QRect(0, 0, 600, 500));
        }
        QTRY_VERIFY2(fixedWindow.cameBack(), qPrintable(fixedWindow.geometryText()));
    }

    void playersMoveIsTheNewPlace()
    {
        FixedWindow fixedWindow;
        QWidget& window = fixedWindow.window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.windowHandle()->setFramePosition(QPoint(400, 300)); // the player drags it
        QTRY_COMPARE(window.pos(), QPoint(400, 300));
        fixedWindow.where = window.geometry().topLeft();
        fixedWindow.seenChanged = false;
        window.setWindowState(Qt::WindowFullScreen);
        QTRY_VERIFY2(fixedWindow.cameBack(), qPrintable(fixedWindow.geometryText()));
    }

    void refusalIsNotFought()
    {
        FixedWindow fixedWindow;
        QWidget& window = fixedWindow.window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Refuser refuser(window);
        asTheWindowManager(window, QRect(0, 0, 600, 500));
        // Some tries, then the window manager has its way and the window stays as it put it:
        // each try and its undoing are a few posted events, so the fight is over well within
        // the turns of the event loop given here.
        QTRY_VERIFY(refuser.refused > 0 && window.size() == QSize(600, 500));
        for (int round = 0; round < 100; ++round)
            QCoreApplication::processEvents();
        QCOMPARE(window.size(), QSize(600, 500));
        QVERIFY2(refuser.refused <= 10, QByteArray::number(refuser.refused));
    }
};

QTEST_MAIN(FixedSizeTest)
#include "test_fixed_size.moc"
