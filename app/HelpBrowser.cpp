/*
 * Shows the program's help document from the compiled-in resources in one QTextBrowser window,
 * scrolled to the anchor that matches a context number. The window is built on the first showTopic
 * and reused after that. The constructor registers the resource before any lookup; window_ is a
 * QPointer, so if the window is destroyed elsewhere it reads null and the next showTopic builds it
 * again.
 */
#include "app/HelpBrowser.h"

#include "app/Artwork.h"

#include <QTextBrowser>
#include <QUrl>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this global helper that the
// constructor calls.
static void initHelpResources() { Q_INIT_RESOURCE(budgora); }

namespace app {

namespace {

const QUrl HelpDocument(QStringLiteral("qrc:/help/budgora.html"));

// Anchor in the help document of each context number.
QString anchorOf(int contextNumber)
{
    switch (contextNumber) {
    case HelpSummaryTopic:
        return QStringLiteral("summary");
    default:
        // Numbers without an anchor get an empty string, and showTopic then scrolls to the top.
        return {};
    }
}

} // namespace

HelpBrowser::HelpBrowser(QWidget* owner) : owner_(owner) { initHelpResources(); }

HelpBrowser::~HelpBrowser() { delete window_; }

void HelpBrowser::showTopic(int contextNumber)
{
    if (!window_) {
        window_ = new QTextBrowser(owner_);
        window_->setWindowFlag(Qt::Window);
        window_->setObjectName(QStringLiteral("HelpWindow"));
        window_->setWindowTitle(QStringLiteral("Budgora Help"));
        window_->setWindowIcon(programIcon());
        window_->setOpenExternalLinks(true);
        window_->resize(640, 520);
        window_->setSource(HelpDocument);
    }
    const QString anchor = anchorOf(contextNumber);
    if (anchor.isEmpty())
        window_->scrollToAnchor(QStringLiteral("top"));
    else
        window_->scrollToAnchor(anchor);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void HelpBrowser::close()
{
    if (window_)
        window_->close();
}

} // namespace app
