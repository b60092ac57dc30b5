// The floor the toolkit sets: a stock Qt Widgets window of the game's size and title, with 19
// stock controls at the game's coordinates, in Qt's default look, and no game.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace {

// Control must be constructible from a QString and a parent widget. The parent takes ownership
// through Qt's parent-child tree, so the returned pointer needs no delete. It is returned so a
// caller can chain one more setting, as the first radio button does.
template <typename Control>
Control* place(QWidget* window, int x, int y, int w, int h, const char* text, bool shown)
{
    // The texts hold non-ASCII letters such as "ú" and "¿", so they are read as UTF-8.
    auto* control = new Control(QString::fromUtf8(text), window);
    control->setGeometry(x, y, w, h);
    // Controls passed false still exist as hidden children, so the window always holds all 19
    // whatever is shown.
    control->setVisible(shown);
    return control;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Trivanel?"));
    window.setFixedSize(335, 391);
    // xprobe's latency click is computed from this position and from the button's 208,8 inside it,
    // so moving either makes the click miss.
    window.move(239, 107);

    place<QLabel>(&window, 24, 16, 96, 13, "Número de puertas :", true);
    place<QLabel>(&window, 24, 56, 62, 13, "Elige puerta :", false);
    place<QLabel>(&window, 112, 328, 70, 13, "Total aciertos :", true);
    place<QLabel>(&window, 200, 328, 6, 13, "0", true);
    place<QLabel>(&window, 112, 360, 67, 13, "Total partidas:", true);
    place<QLabel>(&window, 200, 360, 6, 13, "0", true);
    place<QLabel>(&window, 152, 128, 6, 13, "0", false);
    place<QLabel>(&window, 152, 246, 14, 13, "No", false);
    place<QLabel>(&window, 240, 328, 17, 13, "0 %", true);
    place<QLabel>(&window, 248, 64, 3, 13, "-", false);
    place<QPushButton>(&window, 112, 208, 89, 25, "¿Has acertado?", false);
    place<QPushButton>(
        &window, 64, 88, 217, 25, "Presentador descarta y queda la puerta ...", false);
    // Both radio buttons share one parent, so Qt makes them mutually exclusive; checking this one
    // leaves the other unchecked.
    place<QRadioButton>(&window, 72, 152, 161, 17, "Me quedo con mi elección", false)
        ->setChecked(true);
    place<QRadioButton>(&window, 72, 176, 177, 17, "Cojo la puerta del presentador", false);
    place<QPushButton>(&window, 208, 8, 105, 25, "Iniciar juego", true);
    place<QPushButton>(&window, 112, 280, 89, 25, "Otra partida", false);
    place<QLineEdit>(&window, 128, 8, 24, 21, "20", true);
    place<QLineEdit>(&window, 128, 48, 24, 21, "1", false);
    place<QCheckBox>(&window, 208, 40, 97, 17, "Ver donde está", true);

    window.show();
    // Runs the event loop until the window closes; xprobe ends the program with SIGTERM instead.
    return QApplication::exec();
}
