// The window on screens of other resolutions: the font follows the screen, and every control
// follows the font's text height; at 96 dpi every pixel stays as it was.
#include "accessibility/Accessibility.h"
#include "desktop/PixelScale.h"
#include "desktop/StartupFonts.h"
#include "look/ClassicLook.h"
#include "look/SfntFile.h"
#include "window/Unit1.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

namespace {

// The window as shown against a reference picture in tests/window/reference. What was shown
// instead is left beside the build (form-96-<phase>.actual.png in the tests' folder), to look
// at and, when the change is meant, to copy over the reference (CONTRIBUTING.md).
QString differenceFromReference(const QImage& shown, const QString& name)
{
    const QString path = QStringLiteral(TRIVANEL_REFERENCE_DIR "/%1.png").arg(name);
    const QImage reference(path);
    if (!reference.isNull() && shown.convertToFormat(reference.format()) == reference)
        return {};
    const QString actual = QDir::current().filePath(name + QStringLiteral(".actual.png"));
    shown.save(actual);
    return QStringLiteral("%1 differs; what was shown is in %2").arg(path, actual);
}

} // namespace

class TestScreenResolutions : public QObject {
    Q_OBJECT

    template <typename T = QWidget> static T* control(const TForm1& form, const char* name)
    {
        return form.findChild<T*>(QString::fromLatin1(name));
    }

private slots:
    void initTestCase() { installAccessibility(); }
    void init() { QApplication::setCursorFlashTime(0); }
    void cleanup() { useClassicLook(96); }

    void ninetySixDpiKeepsEveryPixel()
    {
        useClassicLook(96);
        TForm1 form {RandomSource::fromSeed(1234)};
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        control<QCheckBox>(form, "verdondeesta")->setChecked(true);
        QStringList differences;
        for (const char* phase : {"setup", "choosing", "deciding", "result"}) {
            const QString difference = differenceFromReference(
                form.grab().toImage(), QStringLiteral("form-96-") + QLatin1StringView(phase));
            if (!difference.isEmpty())
                differences << difference;
            QTest::keyClick(form.windowHandle(), Qt::Key_Return);
        }
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u'\n')));
    }

    // On a screen whose resolution reads as 96 (out of range: the entries that run this with
    // QT_FONT_DPI set), the marks of the check box and the radio buttons are drawn at 96 dpi,
    // as the layout around them: every pixel as at 96 dpi.
    void marksFollowTheLayoutsResolution()
    {
        // Qt Test's own main reads every screen as 96 dpi.
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi, false);
        const auto back = qScopeGuard([] { QCoreApplication::setAttribute(Qt::AA_Use96Dpi); });
        useClassicLook();
        TForm1 form {RandomSource::fromSeed(1234)};
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The Windows style's marks at 96 dpi: 13 pixels for a check box, 12 for a radio button.
        for (const auto& [name, side] : {std::pair {"verdondeesta", 13}, {"elecciomeva", 12}}) {
            auto* choice = control<QAbstractButton>(form, name);
            QStyleOptionButton option;
            option.initFrom(choice);
            const auto element = qobject_cast<QCheckBox*>(choice) ? QStyle::SE_CheckBoxIndicator
                                                                  : QStyle::SE_RadioButtonIndicator;
            const QRect mark = choice->style()->subElementRect(element, &option, choice);
            QCOMPARE(mark.size(), QSize(side, side));
        }
        control<QCheckBox>(form, "verdondeesta")->setChecked(true);
        const QString difference
            = differenceFromReference(form.grab().toImage(), QStringLiteral("form-96-setup"));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void layoutFollowsTheScreen_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("textHeight");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QRect>("Portes");
        QTest::addColumn<QRect>("iniciar");
        QTest::addColumn<QRect>("Label1");
        QTest::addColumn<QRect>("percentatge");
        QTest::newRow("96 dpi, the 13-pixel strike")
            << 96 << "MS Sans Serif" << 13 << QSize(335, 391) << QRect(128, 8, 24, 21)
            << QRect(208, 8, 105, 25) << QRect(24, 16, 96, 13) << QRect(240, 328, 17, 13);
        QTest::newRow("120 dpi, the 16-pixel strike")
            << 120 << "MS Sans Serif" << 16 << QSize(412, 481) << QRect(158, 10, 30, 26)
            << QRect(256, 10, 129, 31) << QRect(30, 20, 121, 16) << QRect(295, 404, 22, 16);
        QTest::newRow("144 dpi, the 20-pixel strike")
            << 144 << "MS Sans Serif" << 20 << QSize(515, 602) << QRect(197, 12, 37, 32)
            << QRect(320, 12, 162, 38) << QRect(37, 25, 144, 20) << QRect(369, 505, 27, 20);
        QTest::newRow("2 dpi reads as 96")
            << 2 << "MS Sans Serif" << 13 << QSize(335, 391) << QRect(128, 8, 24, 21)
            << QRect(208, 8, 105, 25) << QRect(24, 16, 96, 13) << QRect(240, 328, 17, 13);
        QTest::newRow("100000 dpi reads as 96")
            << 100000 << "MS Sans Serif" << 13 << QSize(335, 391) << QRect(128, 8, 24, 21)
            << QRect(208, 8, 105, 25) << QRect(24, 16, 96, 13) << QRect(240, 328, 17, 13);
        QTest::newRow("192 dpi, no strike near: Tahoma")
            << 192 << "Tahoma" << 27 << QSize(696, 812) << QRect(266, 17, 50, 44)
            << QRect(432, 17, 218, 52) << QRect(50, 33, 0, 27) << QRect(498, 681, 0, 27);
    }

    void layoutFollowsTheScreen()
    {
        QFETCH(int, dpi);
        QFETCH(QString, family);
        QFETCH(int, textHeight);
        QFETCH(QSize, client);
        const PixelScale scale = useClassicLook(dpi);
        QCOMPARE(QFontInfo(QApplication::font()).family(), family);
        QCOMPARE(scale.textHeight(), textHeight);

        TForm1 form;
        form.setPixelScale(scale);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.size(), client);
        QCOMPARE(form.minimumSize(), client);
        QCOMPARE(form.maximumSize(), client);
        for (const char* name : {"Portes", "iniciar", "Label1", "percentatge"}) {
            const QRect expected = *static_cast<QRect*>(QTest::qData(name, qMetaTypeId<QRect>()));
            QRect actual = control(form, name)->geometry();
            if (expected.width() == 0) // a scalable face's label widths are its own
                actual.setWidth(0);
            QCOMPARE(actual, expected);
        }
    }

    // Each form follows the scale it was given, not the last one chosen: a form at 144 dpi and
    // one left at the design's, side by side.
    void eachFormKeepsItsOwnScale()
    {
        TForm1 large;
        large.setPixelScale(useClassicLook(144));
        TForm1 design;
        large.show();
        design.show();
        QVERIFY(QTest::qWaitForWindowExposed(&large));
        QVERIFY(QTest::qWaitForWindowExposed(&design));
        QCOMPARE(large.size(), QSize(515, 602));
        QCOMPARE(design.size(), QSize(335, 391));
        QCOMPARE(control(large, "Portes")->sizeHint(), QSize(37, 32));
        QCOMPARE(control(design, "Portes")->sizeHint(), QSize(24, 21));
    }

    // The radio buttons and the check box keep their designed rectangles, scaled like every
    // other control; a click at their right end, past the caption, counts; and screen readers
    // are told that rectangle.
    void choicesTakeTheirDesignedRectangles_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QRect>("elecciomeva");
        QTest::addColumn<QRect>("elecciopresentador");
        QTest::addColumn<QRect>("verdondeesta");
        QTest::newRow("96 dpi") << 96 << QRect(72, 152, 161, 17) << QRect(72, 176, 177, 17)
                                << QRect(208, 40, 97, 17);
        QTest::newRow("120 dpi") << 120 << QRect(89, 187, 198, 21) << QRect(89, 217, 218, 21)
                                 << QRect(256, 49, 119, 21);
        QTest::newRow("144 dpi") << 144 << QRect(111, 234, 248, 26) << QRect(111, 271, 272, 26)
                                 << QRect(320, 62, 149, 26);
        QTest::newRow("192 dpi") << 192 << QRect(150, 316, 334, 35) << QRect(150, 366, 368, 35)
                                 << QRect(432, 83, 201, 35);
    }

    void choicesTakeTheirDesignedRectangles()
    {
        QFETCH(int, dpi);
        const PixelScale scale = useClassicLook(dpi);
        TForm1 form {RandomSource::fromSeed(1234)};
        form.setPixelScale(scale);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(form.windowHandle(), Qt::Key_Return);
        QTest::keyClick(form.windowHandle(), Qt::Key_Return); // Deciding: the radios shown
        for (const char* name : {"verdondeesta", "elecciopresentador", "elecciomeva"}) {
            const QRect expected = *static_cast<QRect*>(QTest::qData(name, qMetaTypeId<QRect>()));
            auto* choice = control<QAbstractButton>(form, name);
            QVERIFY(choice->isVisible());
            QCOMPARE(choice->geometry(), expected);
            QCOMPARE(QAccessible::queryAccessibleInterface(choice)->rect(),
                QRect(choice->mapToGlobal(QPoint(0, 0)), choice->size()));
            const bool before = choice->isChecked();
            const QPoint rightEnd(expected.right() - 1, expected.center().y());
            QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, rightEnd);
            QVERIFY2(choice->isChecked() != before, name);
        }
    }

    // A bitmap face whose metrics make no sense (a broken or hostile file) is passed over for
    // Tahoma, whose text height at 96 dpi is the designed 13 pixels: the window keeps its size.
    void absurdMetricsPassOverTheFace_data()
    {
        QTest::addColumn<int>("ascender");
        QTest::addColumn<int>("descender");
        QTest::newRow("descender -128") << 11 << -128;
        QTest::newRow("no height at all") << 0 << 0;
        QTest::newRow("upside down") << -11 << 11;
    }

    void absurdMetricsPassOverTheFace()
    {
        QFETCH(int, ascender);
        QFETCH(int, descender);
        const QString sansSerif = QString::fromLatin1(StartupFonts::sansSerifFile);
        const QString original = StartupFonts::wineFontFile(sansSerif);
        if (original.isEmpty()
            || StartupFonts::wineFontFile(QStringLiteral("tahoma.ttf")).isEmpty())
            QSKIP("fonts-wine is not installed");
        QFile file(original);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray font = file.readAll();
        for (const SfntFile::Strike& strike : SfntFile::strikesOf(font)) {
            font[strike.record + 16] = static_cast<char>(ascender);
            font[strike.record + 17] = static_cast<char>(descender);
        }
        QTemporaryDir data;
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("wine/fonts")));
        QFile broken(data.filePath(QStringLiteral("wine/fonts/") + sansSerif));
        QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write(font) == font.size());
        broken.close();
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));

        useClassicLook(96);
        qunsetenv("XDG_DATA_HOME");
        TForm1 form;
        QCOMPARE(QFontInfo(form.font()).family(), QStringLiteral("Tahoma"));
        QCOMPARE(form.size(), QSize(335, 391));
    }

    // No label runs into the control to its right, and the three widest digits fit the field.
    void nothingOverlapsOrClips_data()
    {
        QTest::addColumn<int>("dpi");
        for (int dpi : {96, 120, 144, 192})
            QTest::addRow("%d dpi", dpi) << dpi;
    }

    void nothingOverlapsOrClips()
    {
        QFETCH(int, dpi);
        const PixelScale scale = useClassicLook(dpi);
        TForm1 form;
        form.setPixelScale(scale);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect label = control(form, "Label1")->geometry();
        QVERIFY(label.right() < control(form, "Portes")->geometry().left());
        auto* field = control<TMaskEdit>(form, "Portes");
        field->setText(QStringLiteral("888"));
        const QImage shown = field->grab().toImage();
        const int edge = 2 * scale.wholeFactor();
        int rightmostInk = -1;
        for (int y = edge; y < shown.height() - edge; ++y) {
            for (int x = edge; x < shown.width() - edge; ++x) {
                if (QColor(shown.pixel(x, y)).lightness() < 100)
                    rightmostInk = std::max(rightmostInk, x);
            }
        }
        QVERIFY(rightmostInk > shown.width() / 2);
        QVERIFY2(rightmostInk < shown.width() - edge, qPrintable(QString::number(rightmostInk)));
    }
};

QTEST_MAIN(TestScreenResolutions)
#include "test_screen_resolutions.moc"
