/*
 * Builds the fixed-size About dialog: the icon, version, description and licence texts above a
 * two-line separator, and an OK button that accepts. The size is fixed once in the constructor,
 * from the larger of a designed minimum and what the layout needs. The dialog centres itself each
 * time it is shown, and mouse movement over it clears the toolbar highlight when a workspace was
 * given.
 */
#include "app/frmAbout.h"

#include "app/Artwork.h"
#include "app/CommandLine.h"
#include "app/WindowPlacement.h"
#include "platform/Twips.h"
#include "platform/Workspace.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

frmAbout::frmAbout(platform::Workspace* workspace, QWidget* parent) : QDialog(parent), workspace_(workspace)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Budgora"));
    // CustomizeWindowHint with only the title hint requests a title bar without a close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    // Tracking delivers mouse moves with no button pressed, which mouseMoveEvent needs in order to
    // clear the highlight as soon as the mouse is over the dialog.
    setMouseTracking(true);

    auto* picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(programIcon().pixmap(48, 48));

    auto* lblVersion = new QLabel(QStringLiteral("Version 2.0"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));

    auto* lblDescription = new QLabel(
        QStringLiteral("This application has been made to help you to see more clearly in your budget. You can plan, "
                       "consult, make search and make a follow-up on your income and your expenses. You can also print "
                       "reports and detailed graphs. Take time to regularly enter your expenses with Budgora. "),
        this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);

    auto* lblLicence = new QLabel(licenceNotice(), this);
    lblLicence->setObjectName(QStringLiteral("lblLicence"));
    lblLicence->setWordWrap(true);

    // Two lines make the separator: the desktop's colour above, white below.
    auto* Line1_1 = new QFrame(this);
    Line1_1->setObjectName(QStringLiteral("Line1_1"));
    Line1_1->setFixedHeight(2);
    Line1_1->setAutoFillBackground(true);
    // palette(mid) follows the current palette, while the lower line is always white.
    Line1_1->setStyleSheet(QStringLiteral("background-color: palette(mid);"));
    auto* Line1_0 = new QFrame(this);
    Line1_0->setObjectName(QStringLiteral("Line1_0"));
    Line1_0->setFixedHeight(2);
    Line1_0->setAutoFillBackground(true);
    Line1_0->setStyleSheet(QStringLiteral("background-color: white;"));

    auto* cmdOK = new QPushButton(QStringLiteral("&Ok"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    // Default together with autoDefault lets Enter trigger OK.
    cmdOK->setAutoDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(lblVersion);
    texts->addWidget(lblDescription);
    texts->addSpacing(6);
    texts->addWidget(lblLicence);
    texts->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(picIcon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addSpacing(8);
    layout->addWidget(Line1_1);
    // Removes the default gap between all items of this layout, so the two 2-pixel lines touch and
    // only the explicit spacings separate the rest.
    layout->setSpacing(0);
    layout->addWidget(Line1_0);
    layout->addSpacing(12);
    layout->addLayout(buttons);

    // The designed size is the least it takes; a larger font makes it larger.
    const QSize designed(platform::twipsToPixels(6105), platform::twipsToPixels(3735));
    // Width is settled first, then the height that width needs, because the word-wrapped labels
    // grow taller as they get narrower.
    const int width = std::max(designed.width(), layout->totalSizeHint().width());
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    // Fixed size: the dialog can be neither shrunk below the designed size nor grown by the user.
    setFixedSize(width, std::max(designed.height(), height));
}

void frmAbout::showEvent(QShowEvent* event)
{
    // Centred on every show, before the base class handles the event.
    centreOnScreen(*this);
    QDialog::showEvent(event);
}

void frmAbout::mouseMoveEvent(QMouseEvent* event)
{
    // workspace_ may be null, in which case the highlight is left alone.
    if (workspace_)
        workspace_->clearToolbarHighlight();
    QDialog::mouseMoveEvent(event);
}

} // namespace app
