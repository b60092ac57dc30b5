#pragma once

#include "controls/Form.h"
#include "game/DoorGame.h"
#include "ui_Unit1.h"

// The game's one window. Its controls come from Unit1.ui, which also binds each button to its
// handler; each handler does all the work of one click, and the rules live in the TDoorGame.
class TForm1 : public TForm, private Ui::TForm1 {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    // Plays over the given random source, so tests can replay a run.
    explicit TForm1(RandomSource random, QWidget* parent = nullptr);

    const TDoorGame& game() const { return Game; }

public slots:
    void iniciarClick();
    void DescartaClick();
    void haencertatClick();
    void unaltrepartidaClick();

protected:
    void changeEvent(QEvent* event) override;

private:
    QString choiceSentence() const;
    QString carSentence() const;
    static std::int32_t FieldToInt(const TMaskEdit* field);

    TDoorGame Game;
};
