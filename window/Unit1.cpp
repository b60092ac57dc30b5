/*
 * Drives the game window through four clicks: start fixes the door count, discard asks the game
 * which door the host leaves closed, settle reports the outcome with the running totals, and
 * another game returns to choosing a door. Each handler runs inside runHandler, shows and hides
 * the controls for the next step, moves the default button there and announces a sentence built
 * from the game's state and the controls' texts.
 */
#include "window/Unit1.h"

#include "controls/Conversion.h"
#include "controls/Handler.h"
#include "look/XpmPicture.h"

TForm1::TForm1(QWidget* parent)
    : TForm1(RandomSource(), parent)
{
}

TForm1::TForm1(RandomSource random, QWidget* parent)
    : TForm(parent)
    , Game(std::move(random))
{
    // setupUi creates the controls, so it has to come before any line below that touches them.
    setupUi(this);
    // Here rather than in the form file, whose pictures uic loads through every image plugin.
    iniciar->setGlyph(xpmPicture(QStringLiteral(":/resources/iniciar.xpm")));
    // A locale that writes decimals with a comma, such as Spanish, gives the rate a comma.
    Game.SetDecimalSeparator(locale().decimalPoint().toStdString());
    connect(verdondeesta, &QCheckBox::toggled, this, [this](bool checked) {
        // Ticking the box speaks the car's door only while it is shown, which requires the box to
        // have been ticked at the discard.
        if (checked && dondeesta->isVisible())
            announce(carSentence());
    });
}

// The rate follows the window's locale, which Qt hands down from the regional settings; texts
// already shown keep the separator they were written with.
void TForm1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        Game.SetDecimalSeparator(locale().decimalPoint().toStdString());
    TForm::changeEvent(event);
}

std::int32_t TForm1::FieldToInt(const TMaskEdit* field)
{
    return StrToInt(field->text());
}

void TForm1::iniciarClick()
{
    runHandler(this, [this] {
        const std::int32_t doors = FieldToInt(Portes);
        // When Start refuses the count, the form is left as it was and only the remark is given.
        if (!Game.Start(doors)) {
            remark(QStringLiteral("Sin cambios: el número de puertas va de 2 a 999."));
            return;
        }
        Portes->setEnabled(false);
        iniciar->setEnabled(false);
        Eleccio->show();
        Descarta->show();
        eligepuerta->show();
        Descarta->markDefault();
        announce(
            QStringLiteral("Juego de %1 puertas iniciado. %2").arg(doors).arg(choiceSentence()));
    });
}

void TForm1::DescartaClick()
{
    runHandler(this, [this] {
        haencertat->markDefault();
        const std::int32_t choice = FieldToInt(Eleccio);
        if (!Game.HostDiscards(choice)) {
            remark(QStringLiteral("Sin cambios: la puerta va de 1 a %1.").arg(Game.DoorCount()));
            return;
        }
        // The box as it stands at the discard decides whether this round shows the car's door.
        const bool showCar = verdondeesta->isChecked();
        dondeesta->setVisible(showCar);
        if (showCar)
            dondeesta->setText(QString::number(Game.CarDoor()));
        alternativa->setText(QString::number(Game.HostDoor()));
        Eleccio->setEnabled(false);
        Descarta->hide();
        alternativa->show();
        elecciomeva->show();
        elecciopresentador->show();
        haencertat->show();
        QString sentence = QStringLiteral("Tu puerta es la %1. El presentador deja cerrada la "
                                          "puerta %2.")
                               .arg(choice)
                               .arg(Game.HostDoor());
        if (showCar)
            sentence += u' ' + carSentence();
        // The question joins the two radio buttons' texts, the second lowercased to follow "o".
        announce(sentence + QStringLiteral(" ¿") + elecciomeva->text() + QStringLiteral(" o ")
            + elecciopresentador->text().toLower() + u'?');
    });
}

void TForm1::haencertatClick()
{
    runHandler(this, [this] {
        unaltrepartida->markDefault();
        alternativa->hide();
        elecciomeva->hide();
        elecciopresentador->hide();
        haencertat->hide();
        unaltrepartida->show();
        Resultat->show();

        // Eleccio still holds the door given at the discard, since it was disabled then.
        const std::int32_t choice = FieldToInt(Eleccio);
        const bool takes = elecciopresentador->isChecked();
        const auto [won, finalDoor] = Game.Settle(choice, takes);
        // Switching writes the final door back into Eleccio, so the next round starts with that
        // door written.
        if (takes)
            Eleccio->setText(QString::number(finalDoor));
        Resultat->setText(won ? QStringLiteral("Acertaste!") : QStringLiteral("Fallaste"));
        Partidas->setText(QString::number(Game.GamesPlayed()));
        Aciertos->setText(QString::number(Game.GamesWon()));
        percentatge->setText(QString::fromStdString(Game.RateText()));
        // The labels' accessible names stand before the counts they label in the spoken sentence.
        announce(QStringLiteral("%1 Tu puerta era la %2. %3 %4. %5 %6. %7")
                     .arg(Resultat->text(), QString::number(finalDoor), Label3->accessibleName(),
                         Aciertos->text(), Label4->accessibleName(), Partidas->text(),
                         percentatge->text()));
    });
}

void TForm1::unaltrepartidaClick()
{
    runHandler(this, [this] {
        // Portes stays disabled, so the next round keeps the same door count; Eleccio is enabled
        // again with the last door still in it.
        Descarta->markDefault();
        Resultat->hide();
        unaltrepartida->hide();
        Eleccio->setEnabled(true);
        Descarta->show();
        announce(QStringLiteral("Otra partida iniciada. %1 Queda escrita la %2.")
                     .arg(choiceSentence(), Eleccio->text().trimmed()));
    });
}

QString TForm1::choiceSentence() const
{
    return QStringLiteral("Elige puerta, de 1 a %1.").arg(Game.DoorCount());
}

// Reads dondeesta's text, so it names a door only after a discard has set it.
QString TForm1::carSentence() const
{
    return QStringLiteral("El coche está en la puerta %1.").arg(dondeesta->text());
}
