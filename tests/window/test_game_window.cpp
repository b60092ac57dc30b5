#include "accessibility/Accessibility.h"
#include "controls/Announcer.h"
#include "controls/BitBtn.h"
#include "controls/ErrorBox.h"
#include "controls/Label.h"
#include "controls/MaskEdit.h"
#include "desktop/ProgramTitle.h"
#include "desktop/RegionalSettings.h"
#include "frame/BoxModality.h"
#include "look/ClassicLook.h"
#include "window/Unit1.h"

#include "PhaseTable.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>
#include <QMetaMethod>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <array>
#include <cmath>
#include <map>
#include <memory>

class TestGameWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    QStringList errors;

    template <typename T = QWidget> T* control(const char* name) const
    {
        T* found = form->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    QString text(const char* name) const
    {
        if (auto* field = form->findChild<TMaskEdit*>(QString::fromLatin1(name)))
            return field->text();
        return control<QLabel>(name)->text();
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(form->windowHandle(), k, modifiers);
    }

    void click(const char* name)
    {
        QTest::mouseClick(
            form->windowHandle(), Qt::LeftButton, {}, control(name)->geometry().center());
    }

    // Types into a field the way a player does: Tab until it has the focus, then the keys.
    void typeInto(const char* name, const QString& keys)
    {
        QWidget* field = control(name);
        for (int i = 0; i < 12 && QApplication::focusWidget() != field; ++i)
            key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), field);
        for (QChar c : keys)
            QTest::keyClick(form->windowHandle(), c.toLatin1());
    }

    void verifyPhase(Phase expected) const
    {
        QCOMPARE(phaseOf(*form), expected);
        const QString differences = phaseMismatch(*form, expected);
        QVERIFY2(differences.isEmpty(), qPrintable(differences));
    }

    void verifyScore() const
    {
        const QString difference = scoreMismatch(*form);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // What a press on a button the player cannot use must leave as it was.
    struct Seen {
        Phase phase;
        std::int32_t played, car, host;
        std::uint64_t draws;
        QString result, rate;
        bool operator==(const Seen&) const = default;
    };

    Seen seen() const
    {
        const TDoorGame& game = form->game();
        return {phaseOf(*form), game.GamesPlayed(), game.CarDoor(), game.HostDoor(),
            game.Random().draws(), text("Resultat"), text("percentatge")};
    }

private slots:
    void initTestCase()
    {
        useClassicLook();
        installAccessibility();
        ErrorBox::setSinkForTesting([this](const QString& message) { errors << message; });
    }

    void init()
    {
        errors.clear();
        form = std::make_unique<TForm1>(RandomSource::fromSeed(1234));
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() { form.reset(); }

    void initialState_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("shown");
        // Labels are measured at their captions in the window's font.
        QTest::newRow("Label1") << "Label1" << QRect(24, 16, 96, 13)
                                << "Número de puertas :" << true;
        QTest::newRow("eligepuerta")
            << "eligepuerta" << QRect(24, 56, 62, 13) << "Elige puerta :" << false;
        QTest::newRow("Label3") << "Label3" << QRect(112, 328, 70, 13)
                                << "Total aciertos :" << true;
        QTest::newRow("Aciertos") << "Aciertos" << QRect(200, 328, 6, 13) << "0" << true;
        QTest::newRow("Label4") << "Label4" << QRect(112, 360, 67, 13) << "Total partidas:" << true;
        QTest::newRow("Partidas") << "Partidas" << QRect(200, 360, 6, 13) << "0" << true;
        QTest::newRow("alternativa") << "alternativa" << QRect(152, 128, 6, 13) << "0" << false;
        QTest::newRow("Resultat") << "Resultat" << QRect(152, 246, 14, 13) << "No" << false;
        QTest::newRow("percentatge") << "percentatge" << QRect(240, 328, 17, 13) << "0 %" << true;
        QTest::newRow("dondeesta") << "dondeesta" << QRect(248, 64, 3, 13) << "-" << false;
        QTest::newRow("haencertat")
            << "haencertat" << QRect(112, 208, 89, 25) << "¿Has acertado?" << false;
        QTest::newRow("Descarta") << "Descarta" << QRect(64, 88, 217, 25)
                                  << "Presentador descarta y queda la puerta ..." << false;
        QTest::newRow("elecciomeva")
            << "elecciomeva" << QRect(72, 152, 161, 17) << "Me quedo con mi elección" << false;
        QTest::newRow("elecciopresentador") << "elecciopresentador" << QRect(72, 176, 177, 17)
                                            << "Cojo la puerta del presentador" << false;
        QTest::newRow("iniciar") << "iniciar" << QRect(208, 8, 105, 25) << "Iniciar juego" << true;
        QTest::newRow("unaltrepartida")
            << "unaltrepartida" << QRect(112, 280, 89, 25) << "Otra partida" << false;
        QTest::newRow("Portes") << "Portes" << QRect(128, 8, 24, 21) << "20 " << true;
        QTest::newRow("Eleccio") << "Eleccio" << QRect(128, 48, 24, 21) << "1  " << false;
        QTest::newRow("verdondeesta")
            << "verdondeesta" << QRect(208, 40, 97, 17) << "Ver donde está" << true;
    }

    void initialState()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(bool, shown);
        QWidget* w = control(name.toLatin1().constData());
        QCOMPARE(w->geometry(), geometry);
        QCOMPARE(w->isVisible(), shown);
        QVERIFY(w->isEnabled());
        QCOMPARE(w->parentWidget(), form.get());
        QString shownText;
        if (auto* field = qobject_cast<TMaskEdit*>(w))
            shownText = field->text();
        else if (auto* label = qobject_cast<QLabel*>(w))
            shownText = label->text();
        else
            shownText = static_cast<QAbstractButton*>(w)->text();
        QCOMPARE(shownText, caption);
    }

    // Past the end of the caption, inside the designed rectangle, a click still counts.
    void choicesAnswerRightOfTheirCaption_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("where");
        QTest::newRow("verdondeesta, x 303") << "verdondeesta" << QPoint(303, 48);
        QTest::newRow("elecciopresentador, x 240") << "elecciopresentador" << QPoint(240, 184);
    }

    void choicesAnswerRightOfTheirCaption()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, where);
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        auto* choice = control<QAbstractButton>(name.toLatin1().constData());
        QVERIFY(choice->isVisible() && !choice->isChecked());
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, where);
        QVERIFY(choice->isChecked());
    }

    void windowAtStart()
    {
        QCOMPARE(form->windowTitle(), "Trivanel?");
        QCOMPARE(form->size(), QSize(335, 391));
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QCOMPARE(form->framePosition(), QPoint(239, 107));
        const Qt::WindowFlags flags = form->windowFlags();
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QStringList built;
        for (const QObject* child : form->children()) {
            if (child->isWidgetType())
                built << child->objectName();
        }
        QCOMPARE(built,
            (QStringList {"Label1", "eligepuerta", "Label3", "Aciertos", "Label4", "Partidas",
                "alternativa", "Resultat", "percentatge", "dondeesta", "haencertat", "Descarta",
                "elecciomeva", "elecciopresentador", "iniciar", "unaltrepartida", "Portes",
                "Eleccio", "verdondeesta"}));
        QCOMPARE(QApplication::focusWidget(), control("iniciar"));
        QVERIFY(control<TBitBtn>("iniciar")->isMarkedDefault());
        QVERIFY(control<QRadioButton>("elecciomeva")->isChecked());
        QVERIFY(!control<QCheckBox>("verdondeesta")->isChecked());
        QCOMPARE(control<TMaskEdit>("Portes")->displayText(), "20_");
        verifyPhase(Phase::setup);
    }

    void aGamePlayedWithEnterAlone()
    {
        key(Qt::Key_Return);
        verifyPhase(Phase::choosing);
        QCOMPARE(QApplication::focusWidget(), form.get());
        QCOMPARE(form->game().DoorCount(), 20);
        QCOMPARE(text("Eleccio"), "1  ");
        QCOMPARE(text("percentatge"), "0 %");

        key(Qt::Key_Return);
        verifyPhase(Phase::deciding);
        QVERIFY(!control("dondeesta")->isVisible());
        QCOMPARE(text("alternativa"), QString::number(form->game().HostDoor()));
        // The disabled start button keeps its outline: its mark is never removed.
        QVERIFY(control<TBitBtn>("iniciar")->drawsOutline());

        key(Qt::Key_Return);
        verifyPhase(Phase::result);
        const bool won = form->game().CarDoor() == 1;
        QCOMPARE(text("Resultat"), won ? "Acertaste!" : "Fallaste");
        QCOMPARE(text("percentatge"), won ? "100.00 %" : ".00 %");
        verifyScore();

        key(Qt::Key_Return);
        verifyPhase(Phase::choosing);
        QCOMPARE(text("Eleccio"), "1  ");
        key(Qt::Key_Return);
        verifyPhase(Phase::deciding);
    }

    // What a screen reader is told after each step, in the window's own words; the window is a
    // frame described by the last step. Up to Qt 6.8 the announcer is its last, never shown,
    // child.
    void eachStepIsAnnounced()
    {
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
        QCOMPARE(window->role(), QAccessible::Window);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        QAccessibleInterface* announcer = window->child(window->childCount() - 1);
        QCOMPARE(announcer->role(), QAccessible::Notification);
        QCOMPARE(announcer->parent(), window);
        QCOMPARE(window->indexOfChild(announcer), window->childCount() - 1);
        QVERIFY(announcer->state().invisible);
        const auto heard = [&] { return announcer->text(QAccessible::Name); };
#else
        const auto heard = [&] { return form->announcer()->said(); };
#endif
        control<QCheckBox>("verdondeesta")->setChecked(true);
        QCOMPARE(heard(), "");
        key(Qt::Key_Return);
        QCOMPARE(heard(), "Juego de 20 puertas iniciado. Elige puerta, de 1 a 20.");
        key(Qt::Key_Return);
        const TDoorGame& game = form->game();
        QCOMPARE(heard(),
            QStringLiteral("Tu puerta es la 1. El presentador deja cerrada la puerta %1. El coche "
                           "está en la puerta %2. ¿Me quedo con mi elección o cojo la puerta del "
                           "presentador?")
                .arg(game.HostDoor())
                .arg(game.CarDoor()));
        control<QRadioButton>("elecciopresentador")->setChecked(true);
        key(Qt::Key_Return);
        QCOMPARE(heard(),
            QStringLiteral("%1 Tu puerta era la %2. Total aciertos %3. Total partidas 1. %4")
                .arg(text("Resultat"), QString::number(game.HostDoor()), text("Aciertos"),
                    text("percentatge")));
        key(Qt::Key_Return);
        QCOMPARE(heard(),
            QStringLiteral("Otra partida iniciada. Elige puerta, de 1 a 20. Queda escrita la %1.")
                .arg(game.HostDoor()));
        QCOMPARE(window->text(QAccessible::Description), heard());
        control<QCheckBox>("verdondeesta")->setChecked(false);
        control<QCheckBox>("verdondeesta")->setChecked(true);
        QCOMPARE(heard(), QStringLiteral("El coche está en la puerta %1.").arg(game.CarDoor()));
    }

    // A screen reader reads a window that comes back from a box with its description: the step
    // is left out of it until the next one. From Qt 6.8 on, a new step is told as the change
    // of that description, a repeated one as an announcement.
    void aBoxOverTheWindowLeavesTheStepOut()
    {
        static QList<QAccessible::Event> told;
        told.clear();
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
            if (event->type() == QAccessible::Announcement)
                told << event->type();
#endif
            if (event->type() == QAccessible::DescriptionChanged)
                told << event->type();
        });
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
        key(Qt::Key_Return);
        const QString started = form->announcer()->step();
        QCOMPARE(window->text(QAccessible::Description), started);
        QDialog box(form.get());
        box.setModal(true);
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QTRY_COMPARE(window->text(QAccessible::Description), "");
        box.close();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(window->text(QAccessible::Description), "");
        control<QCheckBox>("verdondeesta")->setChecked(true);
        key(Qt::Key_Return);
        QCOMPARE(window->text(QAccessible::Description), form->announcer()->step());
        for (int shown = 0; shown < 2; ++shown) {
            control<QCheckBox>("verdondeesta")->setChecked(false);
            control<QCheckBox>("verdondeesta")->setChecked(true);
        }
        QAccessible::installUpdateHandler(nullptr);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        // Started, left out, the host's door, the car's door, the car's door again.
        QCOMPARE(told,
            QList({QAccessible::DescriptionChanged, QAccessible::DescriptionChanged,
                QAccessible::DescriptionChanged, QAccessible::DescriptionChanged,
                QAccessible::Announcement}));
#else
        QCOMPARE(told, QList<QAccessible::Event>());
#endif
    }

    // Each step and each remark is handed to the screen reader once.
    void eachSentenceIsSaidOnce()
    {
        QSignalSpy said(form->announcer(), &Announcer::saying);
        QStringList sentences;
        control<QCheckBox>("verdondeesta")->setChecked(true);
        key(Qt::Key_Return);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        // The start button disabled, the focus falls to the window, whose description the
        // screen reader then reads: the first step is not said besides.
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
        QCOMPARE(window->text(QAccessible::Description), form->announcer()->step());
#else
        sentences << form->announcer()->step();
#endif
        for (int step = 1; step < 4; ++step) {
            key(Qt::Key_Return);
            sentences << form->announcer()->step();
        }
        control<QCheckBox>("verdondeesta")->setChecked(false);
        control<QCheckBox>("verdondeesta")->setChecked(true);
        sentences << form->announcer()->said();
        control<TMaskEdit>("Eleccio")->setText(QStringLiteral("0"));
        key(Qt::Key_Return);
        sentences << form->announcer()->said();
        QCOMPARE(sentences.last(), "Sin cambios: la puerta va de 1 a 20.");
        QStringList handedOn;
        for (const QList<QVariant>& sentence : std::as_const(said))
            handedOn << sentence[0].toString();
        QCOMPARE(handedOn, sentences);
    }

    void aGamePlayedWithTheMouse()
    {
        click("iniciar");
        verifyPhase(Phase::choosing);
        click("Descarta");
        verifyPhase(Phase::deciding);
        click("elecciopresentador");
        click("haencertat");
        verifyPhase(Phase::result);
        QCOMPARE(text("Eleccio").trimmed(), QString::number(form->game().HostDoor()));
        verifyScore();
        click("unaltrepartida");
        verifyPhase(Phase::choosing);
        // The next game starts from the door the player ended with, and the same decision.
        QCOMPARE(text("Eleccio").trimmed(), QString::number(form->game().HostDoor()));
        QVERIFY(control<QRadioButton>("elecciopresentador")->isChecked());
    }

    void refusedInputChangesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("remark");
        const QString doorCount
            = QStringLiteral("Sin cambios: el número de puertas va de 2 a 999.");
        const QString door = QStringLiteral("Sin cambios: la puerta va de 1 a 20.");
        QTest::newRow("one door") << "Portes"
                                  << "1"
                                  << "" << doorCount;
        QTest::newRow("no doors") << "Portes"
                                  << "0"
                                  << "" << doorCount;
        QTest::newRow("door count of blanks") << "Portes"
                                              << ""
                                              << "'' is not a valid integer value."
                                              << "";
        QTest::newRow("door 0") << "Eleccio"
                                << "0"
                                << "" << door;
        QTest::newRow("door above the count") << "Eleccio"
                                              << "21"
                                              << "" << door;
        QTest::newRow("door of blanks") << "Eleccio"
                                        << ""
                                        << "'' is not a valid integer value."
                                        << "";
    }

    void refusedInputChangesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QString, error);
        QFETCH(QString, remark);
        const bool inSetup = field == u"Portes";
        if (!inSetup)
            key(Qt::Key_Return);
        const Phase before = inSetup ? Phase::setup : Phase::choosing;
        const QString step = form->announcer()->step();

        typeInto(field.toLatin1().constData(), keys);
        if (keys.isEmpty())
            key(Qt::Key_Delete); // a keyboard entry selected all: Delete blanks it
        key(Qt::Key_Return);
        QCOMPARE(errors, error.isEmpty() ? QStringList() : QStringList {error});
        // Told to the screen reader only; "where am I" still reads the step before.
        if (!remark.isEmpty())
            QCOMPARE(form->announcer()->said(), remark);
        QCOMPARE(form->announcer()->step(), step);
        verifyPhase(before);
        QCOMPARE(form->game().GamesPlayed(), 0);
        QCOMPARE(form->game().Random().draws(), 0U);

        // The player corrects the field, hears the text restored, and Enter carries on.
        key(Qt::Key_Escape);
        QCOMPARE(form->announcer()->said(),
            QStringLiteral("Restaurado: %1").arg(inSetup ? "20 vacío" : "1 vacío vacío"));
        key(Qt::Key_Return);
        verifyPhase(inSetup ? Phase::choosing : Phase::deciding);
    }

    void blankBetweenDigitsIsNamedInTheError()
    {
        typeInto("Portes", "2");
        key(Qt::Key_Right);
        QTest::keyClick(form->windowHandle(), '3');
        QCOMPARE(control<TMaskEdit>("Portes")->displayText(), "2_3");
        key(Qt::Key_Return);
        QCOMPARE(errors, QStringList {"'2 3' is not a valid integer value."});
        verifyPhase(Phase::setup);
        QCOMPARE(QApplication::focusWidget(), control("Portes"));
    }

    // Every handler of the window, found as the layout file binds them (by name, through the
    // meta-object), called straight with its field blank: each shows the conversion error and
    // returns, none leaves a handler to unwind through Qt's signal code. A new handler fails
    // here until it has a row.
    void aConversionErrorStaysInsideTheHandler_data()
    {
        QTest::addColumn<int>("enters"); // the Enters that lead to the handler's phase
        QTest::addColumn<QString>("field"); // the field it reads; none for one that reads none
        const std::map<QByteArray, std::pair<int, QString>> reached {
            {"iniciarClick", {0, "Portes"}}, {"DescartaClick", {1, "Eleccio"}},
            {"haencertatClick", {2, "Eleccio"}}, {"unaltrepartidaClick", {3, ""}}};
        const QMetaObject& window = TForm1::staticMetaObject;
        for (int i = window.methodOffset(); i < window.methodCount(); ++i) {
            const QMetaMethod handler = window.method(i);
            if (handler.methodType() != QMetaMethod::Slot)
                continue;
            const auto row = reached.find(handler.name());
            QVERIFY2(row != reached.end(), "no row for the handler " + handler.name());
            QTest::newRow(handler.name().constData()) << row->second.first << row->second.second;
        }
    }

    void aConversionErrorStaysInsideTheHandler()
    {
        QFETCH(int, enters);
        QFETCH(QString, field);
        for (int i = 0; i < enters; ++i)
            key(Qt::Key_Return);
        if (!field.isEmpty())
            control<TMaskEdit>(field.toLatin1().constData())->setText(QStringLiteral("   "));
        bool called = false;
        QVERIFY_THROWS_NO_EXCEPTION(called
            = QMetaObject::invokeMethod(form.get(), QTest::currentDataTag(), Qt::DirectConnection));
        QVERIFY(called);
        QCOMPARE(errors,
            field.isEmpty() ? QStringList() : QStringList {"'' is not a valid integer value."});
    }

    void aRefusedDoorStillMarksTheSettleButton()
    {
        key(Qt::Key_Return);
        typeInto("Eleccio", "");
        key(Qt::Key_Delete);
        key(Qt::Key_Return);
        QVERIFY(control<TBitBtn>("haencertat")->isMarkedDefault());
        verifyPhase(Phase::choosing);
    }

    void carDoorShownWhenAsked()
    {
        control<QCheckBox>("verdondeesta")->setChecked(true);
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        QVERIFY(control("dondeesta")->isVisible());
        const QString car = QString::number(form->game().CarDoor());
        QCOMPARE(text("dondeesta"), car);
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        // It stays through the result and the next game, until the next discard.
        QVERIFY(control("dondeesta")->isVisible());
        QCOMPARE(text("dondeesta"), car);

        control<QCheckBox>("verdondeesta")->setChecked(false);
        key(Qt::Key_Return);
        QVERIFY(!control("dondeesta")->isVisible());
        QCOMPARE(text("dondeesta"), car);
    }

    void thousandGamesByKeysKeepTheScore()
    {
        key(Qt::Key_Return);
        for (int i = 0; i < 1000; ++i) {
            const int door = 1 + i % 20;
            typeInto("Eleccio", QString::number(door));
            key(Qt::Key_Return);
            verifyPhase(Phase::deciding);
            const int host = form->game().HostDoor();
            QVERIFY(host != door);
            QCOMPARE(text("alternativa"), QString::number(host));
            if (form->game().CarDoor() != door)
                QCOMPARE(host, form->game().CarDoor());

            // From the window Tab reaches the settle button, then the checked radio, the only
            // radio tab stop; an arrow reaches the other, and Space checks it.
            key(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), control("haencertat"));
            key(Qt::Key_Tab);
            const bool switching = i % 2 == 1;
            if (switching != control<QRadioButton>("elecciopresentador")->isChecked()) {
                key(switching ? Qt::Key_Down : Qt::Key_Up);
                key(Qt::Key_Space);
            }
            QCOMPARE(control<QRadioButton>("elecciopresentador")->isChecked(), switching);
            key(Qt::Key_Return);
            verifyPhase(Phase::result);
            verifyScore();
            QCOMPARE(text("Eleccio").trimmed(), QString::number(switching ? host : door));
            key(Qt::Key_Return);
        }
        QCOMPARE(form->game().GamesPlayed(), 1000);
    }

    // The odds themselves are the rules' to test; here, that each radio button reaches them:
    // keeping wins exactly when the car is behind the named door, switching when it is not,
    // and the choice stays checked from one game to the next.
    void theCheckedRadioDecidesTheGame_data()
    {
        QTest::addColumn<bool>("switching");
        QTest::newRow("keeping") << false;
        QTest::newRow("switching") << true;
    }

    void theCheckedRadioDecidesTheGame()
    {
        QFETCH(bool, switching);
        const char* choice = switching ? "elecciopresentador" : "elecciomeva";
        key(Qt::Key_Return);
        for (int game = 0; game < 60; ++game) {
            key(Qt::Key_Return);
            if (game == 0)
                click(choice);
            QVERIFY(control<QRadioButton>(choice)->isChecked());
            const int named = text("Eleccio").trimmed().toInt();
            const bool carBehindNamed = form->game().CarDoor() == named;
            key(Qt::Key_Return);
            QCOMPARE(text("Resultat"), switching != carBehindNamed ? "Acertaste!" : "Fallaste");
            key(Qt::Key_Return);
        }
    }

    void newDecimalSymbolAppliesToTheNextResult()
    {
        key(Qt::Key_Return);
        for (int step = 0; step < 3; ++step)
            key(Qt::Key_Return);
        const QString before = text("percentatge");
        QVERIFY(before.contains(u'.'));
        RegionalSettings::applyAnnouncedLocale({"LANG=es_ES.UTF-8"});
        QCOMPARE(text("percentatge"), before);
        for (int step = 0; step < 3; ++step)
            key(Qt::Key_Return);
        QVERIFY(text("percentatge").contains(u','));
        RegionalSettings::applyAnnouncedLocale({"LANG=C.UTF-8"});
    }

    // The rate is written in the window's own locale, whatever the program's default.
    void rateFollowsTheWindowsLocale()
    {
        form->setLocale(QLocale(QStringLiteral("es_ES")));
        key(Qt::Key_Return);
        for (int step = 0; step < 3; ++step)
            key(Qt::Key_Return);
        QVERIFY(text("percentatge").contains(u','));
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral("."));
    }

    // A screen reader's Press reaches hidden buttons too; only the button of the phase acts.
    void accessiblePressActsOnlyOnTheButtonOfThePhase()
    {
        constexpr std::array buttons {"haencertat", "Descarta", "iniciar", "unaltrepartida"};
        constexpr std::array ofPhase {"iniciar", "Descarta", "haencertat", "unaltrepartida"};
        // Each phase once, and Result back to Choosing.
        for (int step = 0; step < 5; ++step) {
            const auto phase = static_cast<std::size_t>(phaseOf(*form));
            for (const char* name : buttons) {
                if (qstrcmp(name, ofPhase[phase]) == 0)
                    continue;
                auto* button = control<TBitBtn>(name);
                const Seen before = seen();
                QSignalSpy clicked(button, &QAbstractButton::clicked);
                QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
                accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                if (button->isEnabled())
                    QVERIFY(clicked.wait());
                QVERIFY2(seen() == before, name);
            }
            auto* pressable = control<TBitBtn>(ofPhase[phase]);
            QSignalSpy clicked(pressable, &QAbstractButton::clicked);
            QAccessible::queryAccessibleInterface(pressable)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
            QVERIFY(clicked.wait());
            QCOMPARE(phaseOf(*form), phase == 3 ? Phase::choosing : Phase(phase + 1));
        }
    }

    // A close request that reaches the window while the real error box is open (a Wayland
    // compositor's) closes both, so the program ends.
    void closingUnderTheErrorBoxClosesTheBoxToo()
    {
        ErrorBox::setSinkForTesting({});
        control<TMaskEdit>("Portes")->setText(QStringLiteral("   "));
        bool boxWasOpen = false;
        bool leftOpen = false;
        QTimer::singleShot(0, form.get(), [&] {
            boxWasOpen = QApplication::activeModalWidget() != nullptr;
            form->windowHandle()->close();
        });
        // Only if the close did not reach the box: keep the test from blocking for good.
        QTimer::singleShot(10000, form.get(), [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                leftOpen = true;
                box->close();
            }
        });
        key(Qt::Key_Return);
        ErrorBox::setSinkForTesting([this](const QString& message) { errors << message; });
        QVERIFY(boxWasOpen);
        QVERIFY(!leftOpen);
        QVERIFY(!form->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // While the error box is open nothing of the window acts, whatever sends it: two presses
    // from a screen reader neither run the handler again nor stack more boxes, and a toggle
    // leaves the check box as it was.
    void nothingActsUnderTheErrorBox()
    {
        struct BoxCounter : QObject {
            int shown = 0;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched))
                    ++shown;
                return false;
            }
        } boxes;
        qApp->installEventFilter(&boxes);
        ErrorBox::setSinkForTesting({});
        control<TMaskEdit>("Portes")->setText(QStringLiteral("   "));
        auto* iniciar = control<TBitBtn>("iniciar");
        auto* check = control<QCheckBox>("verdondeesta");
        const auto act = [](QWidget* target, const QString& action) {
            QAccessible::queryAccessibleInterface(target)->actionInterface()->doAction(action);
        };
        // A press shows the button down until its click has been handled or refused; under a
        // second box, that is the time it is open.
        int step = 0;
        // Polls from whichever event loop runs: the box's own, or that of a box over it.
        QTimer driver;
        connect(&driver, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (step == 0 && box) {
                act(check, QAccessibleActionInterface::toggleAction());
                act(iniciar, QAccessibleActionInterface::pressAction());
                step = 1;
            } else if ((step == 1 || step == 2) && !iniciar->isDown()) {
                if (step == 1)
                    act(iniciar, QAccessibleActionInterface::pressAction());
                ++step;
            } else if (step == 3 && box) {
                box->close();
            }
        });
        driver.start(10);
        key(Qt::Key_Return);
        driver.stop();
        ErrorBox::setSinkForTesting([this](const QString& message) { errors << message; });
        qApp->removeEventFilter(&boxes);
        QCOMPARE(step, 3);
        QCOMPARE(boxes.shown, 1);
        QVERIFY(!check->isChecked());
        verifyPhase(Phase::setup);
    }

    // Where the layer keeps the box's modality itself (Wayland), nothing of the window acts while
    // the box is open, whatever sends it (a click and a key through the window, a key sent to a
    // control, a screen reader's press), and closing the window closes the box.
    void aBoxKeptModalByTheLayer()
    {
        auto* check = control<QCheckBox>("verdondeesta");
        QMessageBox box(QMessageBox::Critical, programTitle(), QStringLiteral("x"), QMessageBox::Ok,
            form.get());
        const Seen before = seen();
        struct InputCounter : QObject {
            int seen = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
                    ++seen;
                return false;
            }
        } reaching;
        check->installEventFilter(&reaching);
        control("iniciar")->installEventFilter(&reaching);
        QWidget* boxOver = nullptr;
        bool checkedUnder = true;
        Seen under = before;
        int reachingUnder = -1;
        bool leftOpen = false;
        QTimer::singleShot(0, form.get(), [&] {
            boxOver = BoxModality::boxOver(*form);
            click("verdondeesta");
            QTest::keyClick(check, Qt::Key_Space);
            key(Qt::Key_Return);
            QAccessible::queryAccessibleInterface(control("iniciar"))
                ->actionInterface()
                ->doAction(QAccessibleActionInterface::pressAction());
            QCoreApplication::processEvents();
            checkedUnder = check->isChecked();
            under = seen();
            reachingUnder = reaching.seen;
            form->close();
        });
        // Only if closing the window left the box open: keep the test from blocking for good.
        QTimer::singleShot(10000, &box, [&] {
            leftOpen = true;
            box.close();
        });
        BoxModality(*form, box).exec();
        QCOMPARE(boxOver, &box);
        QCOMPARE(reachingUnder, 0);
        QVERIFY(!checkedUnder);
        QVERIFY(under == before);
        QVERIFY(!leftOpen);
        QVERIFY(!box.isVisible());
        QVERIFY(!form->isVisible());
        QCOMPARE(BoxModality::boxOver(*form), nullptr);
    }

    void closesWithoutAQuestionInEveryPhase()
    {
        for (int presses = 0; presses < 4; ++presses) {
            init();
            for (int i = 0; i < presses; ++i)
                key(Qt::Key_Return);
            // As the window manager's close box does it.
            form->windowHandle()->close();
            QVERIFY(!form->isVisible());
            QCOMPARE(QApplication::activeModalWidget(), nullptr);
        }
    }
};

QTEST_MAIN(TestGameWindow)
#include "test_game_window.moc"
