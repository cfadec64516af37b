#include "help.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <set>

#include "automation.h"

namespace {

QString topic_url(int context) { return QStringLiteral("qrc:/help/%1.html").arg(context); }
QString index_url() { return QStringLiteral("qrc:/help/index.html"); }

class HelpWindow : public QWidget {
public:
    HelpWindow() {
        setWindowTitle(QStringLiteral("Image Coding - Demo: Help"));
        resize(620, 520);
        browser_ = new QTextBrowser(this);
        browser_->setOpenLinks(true);
        auto* back = new QPushButton(QStringLiteral("< &Back"), this);
        auto* forward = new QPushButton(QStringLiteral("&Forward >"), this);
        auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
        connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
        connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
        connect(contents, &QPushButton::clicked, [this] { browser_->setSource(QUrl(index_url())); });
        connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
        connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
        back->setEnabled(false);
        forward->setEnabled(false);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(back);
        buttons->addWidget(forward);
        buttons->addStretch();
        buttons->addWidget(contents);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(browser_);
    }

    void show_page(const QString& url) {
        browser_->setSource(QUrl(url));
        show();
        raise();
        activateWindow();
    }

private:
    QTextBrowser* browser_ = nullptr;
};

struct HelpState {
    std::unique_ptr<HelpWindow> window;
    std::set<Window*> users;
    std::vector<std::string> requests;
};

HelpState& state() {
    static HelpState help;
    return help;
}

bool show_page(Window* owner, const QString& url, std::string request) {
    state().requests.push_back(request);
    automation_note("help " + request);
    if (!QFile::exists(QString(url).remove(0, 3))) return false;  // "qrc:/x" is the resource ":/x"
    if (!state().window) state().window = std::make_unique<HelpWindow>();
    state().window->show_page(url);
    state().users.insert(owner);
    return true;
}

}  // namespace

bool help_topic_exists(int context) { return QFile::exists(QStringLiteral(":/help/%1.html").arg(context)); }
bool help_file_found() { return QFile::exists(QStringLiteral(":/help/index.html")); }

bool show_help_topic(Window* owner, int context) {
    return show_page(owner, topic_url(context), "topic " + std::to_string(context));
}

bool show_help_index(Window* owner) { return show_page(owner, index_url(), "index"); }

void quit_help(Window* owner) {
    state().requests.push_back("quit");
    automation_note("help quit");
    state().users.erase(owner);
    if (state().users.empty() && state().window) state().window->hide();
}

const std::vector<std::string>& help_requests() { return state().requests; }
void clear_help_requests() { state().requests.clear(); }

void shut_down_help() {
    state().window.reset();
    state().users.clear();
}
