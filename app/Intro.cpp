/*
 * Runs the frameless, always-on-top splash window: a white bordered panel with the drawn banner
 * and a version label, shown without taking focus. Load centres it, paints it at once and runs
 * StartUp with the command-line budget. start shows it with the main window and arms a
 * one-millisecond single-shot timer that closes it. Closing does its follow-up work once: it opens
 * the command-line budget or, when no budget is open, runs the wizard and opens the sample it
 * picks.
 */
#include "app/Intro.h"

#include "app/Artwork.h"
#include "app/MDIForm1.h"
#include "app/StartUp.h"
#include "app/frmWizard.h"
#include "platform/Session.h"
#include "platform/UserDialogs.h"
#include "platform/Services.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace app {

namespace {

constexpr int SplashWidth = 455;
constexpr int SplashHeight = 140;

} // namespace

Intro::Intro(MDIForm1& main)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), main_(main)
{
    setObjectName(QStringLiteral("Intro"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(SplashWidth, SplashHeight);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    // The frame covers the whole window as its border and lets mouse events through to the window
    // beneath.
    auto* Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Shape1->setLineWidth(2);
    Shape1->setGeometry(rect());
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The banner keeps 12 pixels on each side and 32 under it for the version label: 431×96 inside
    // the 455×140 window.
    Image1->setGeometry(12, 12, SplashWidth - 24, SplashHeight - 44);
    Image1->setPixmap(splashPicture(Image1->size()));

    auto* Label1_0 = new QLabel(QStringLiteral("Version 2.0"), this);
    Label1_0->setObjectName(QStringLiteral("Label1_0"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setUnderline(true);
    Label1_0->setFont(font);
    QPalette red = Label1_0->palette();
    red.setColor(QPalette::WindowText, QColor(192, 0, 0));
    Label1_0->setPalette(red);
    // adjustSize gives the label its text's size, so it can then be placed 16 pixels from the
    // right edge and 12 from the bottom.
    Label1_0->adjustSize();
    Label1_0->move(SplashWidth - Label1_0->width() - 16, SplashHeight - Label1_0->height() - 12);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    // The timeout calls close(), which reaches closeEvent.
    connect(Timer1, &QTimer::timeout, this, &QWidget::close);
}

void Intro::Load(const QString& budgetFile)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centred across, at a third of the free height.
        const QRect available = screen->geometry();
        // On a 1920×1080 screen at the origin this places the splash at (732, 313).
        move(available.left() + (available.width() - SplashWidth) / 2,
             available.top() + (available.height() - SplashHeight) / 3);
    }
    show();
    // repaint paints now rather than at a later pass of the event loop, so the splash is drawn
    // before StartUp runs.
    repaint();
    // Kept for closeEvent, which opens this budget once the splash is gone.
    commandLineBudget_ = budgetFile;
    StartUp(main_, budgetFile);
}

void Intro::start()
{
    Timer1->setInterval(1);
    show();
    main_.show();
    Timer1->start();
}

void Intro::closeEvent(QCloseEvent* event)
{
    Timer1->stop();
    // closed_ lets the follow-up run only once, however many closes arrive; the timer is stopped
    // every time.
    if (!closed_) {
        closed_ = true;
        // What follows is shown over the main window, the splash gone.
        hide();
        if (!commandLineBudget_.isEmpty()) {
            // A budget named on the command line comes first; the wizard runs only when start-up
            // left the session without a budget path, and it runs modally inside this close.
            openCommandLineBudget(main_, commandLineBudget_);
        } else if (main_.session().budgetPath.isEmpty()) {
            frmWizard wizard(&main_, &main_);
            platform::dialogs().runModal(wizard);
            if (!wizard.chosenSample().isEmpty())
                main_.openBudgetFile(wizard.chosenSample());
        }
    }
    // The event is accepted in every case, so the splash always closes.
    event->accept();
}

} // namespace app
