/*
 * Shows compiled-in HTML pages in one shared window and searches their plain text. A request goes
 * through the free show_page(), which records it, checks that the page exists, creates the window
 * on first use and counts the owner among its users; quit_help() takes the owner out again and
 * hides the window once no user is left. The window's list and help_search() share one text cache,
 * filled by the first search that isn't blank. Since widgets are involved and state() has no lock,
 * calls belong on the GUI thread.
 */
#include "help.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <set>

#include "trace.h"

namespace {

QString page_url(const QString& page) { return QStringLiteral("qrc:/help/%1.html").arg(page); }
QString topic_url(int context) { return page_url(QString::number(context)); }
QString index_url() { return page_url(QStringLiteral("index")); }

struct TopicText {
    QString page;   // "529", "index"
    QString title;
    QString text;   // as the browser shows it, without markup
};

// The topics are compiled in and never change, so their text is read once.
const std::vector<TopicText>& topic_texts() {
    // Filled once by the lambda and not resized after, so the pointers topics_containing() returns
    // stay valid.
    static const std::vector<TopicText> topics = [] {
        std::vector<TopicText> all;
        const QDir folder(QStringLiteral(":/help"));
        // Names sort as text, so "529" comes before "index"; search results keep this order.
        for (const QString& name : folder.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) continue;
            QTextDocument document;
            // Parsing the HTML first keeps tags and attributes out of the searched text and turns
            // entities into their characters.
            document.setHtml(QString::fromUtf8(file.readAll()));
            all.push_back({QFileInfo(name).completeBaseName(), document.metaInformation(QTextDocument::DocumentTitle),
                           document.toPlainText()});
        }
        return all;
    }();
    return topics;
}

std::vector<const TopicText*> topics_containing(const QString& text) {
    std::vector<const TopicText*> found;
    // Every string contains the empty string, so without this check a blank query would match all
    // topics.
    if (text.isEmpty()) return found;
    for (const TopicText& topic : topic_texts())
        if (topic.text.contains(text, Qt::CaseInsensitive)) found.push_back(&topic);
    return found;
}

class HelpWindow : public QWidget {
public:
    HelpWindow() {
        setWindowTitle(QStringLiteral("Image Coding - Demo: Help"));
        resize(620, 560);
        browser_ = new QTextBrowser(this);
        browser_->setObjectName(QStringLiteral("help_browser"));
        browser_->setOpenLinks(true);
        auto* back = new QPushButton(QStringLiteral("< &Back"), this);
        auto* forward = new QPushButton(QStringLiteral("&Forward >"), this);
        auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
        back->setObjectName(QStringLiteral("help_back"));
        forward->setObjectName(QStringLiteral("help_forward"));
        connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
        connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
        connect(contents, &QPushButton::clicked, [this] { browser_->setSource(QUrl(index_url())); });
        connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
        connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
        // The availability signals report later changes; with no history yet, both buttons must
        // start disabled.
        back->setEnabled(false);
        forward->setEnabled(false);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(back);
        buttons->addWidget(forward);
        buttons->addStretch();
        buttons->addWidget(contents);

        field_ = new QLineEdit(this);
        field_->setObjectName(QStringLiteral("help_search_field"));
        field_->setPlaceholderText(QStringLiteral("Find a word"));
        auto* find = new QPushButton(QStringLiteral("F&ind"), this);
        auto* all = new QPushButton(QStringLiteral("&All Topics"), this);
        find->setObjectName(QStringLiteral("help_find"));
        all->setObjectName(QStringLiteral("help_search_all"));
        connect(field_, &QLineEdit::returnPressed, [this] { find_next(); });
        connect(find, &QPushButton::clicked, [this] { find_next(); });
        connect(all, &QPushButton::clicked, [this] { list_topics(); });
        auto* search = new QHBoxLayout;
        search->addWidget(field_, 1);
        search->addWidget(find);
        search->addWidget(all);

        results_ = new QListWidget(this);
        results_->setObjectName(QStringLiteral("help_search_results"));
        results_->setMaximumHeight(110);
        results_->hide();
        // A click, or Enter on the list; some styles report a click as both.
        connect(results_, &QListWidget::itemClicked, [this](QListWidgetItem* item) { open_result(item); });
        connect(results_, &QListWidget::itemActivated, [this](QListWidgetItem* item) { open_result(item); });
        status_ = new QLabel(this);
        status_->setObjectName(QStringLiteral("help_search_status"));

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addLayout(search);
        layout->addWidget(browser_);
        layout->addWidget(results_);
        layout->addWidget(status_);
    }

    void show_page(const QString& url) {
        browser_->setSource(QUrl(url));
        show();
        raise();
        activateWindow();
    }

protected:
    // Escape puts the help away, as in the other windows that only show text.
    void keyPressEvent(QKeyEvent* event) override {
        // close() only hides this window, as it isn't set to delete itself; the users stay counted
        // and the next show_page() brings it back.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    QString query() const { return field_->text().trimmed(); }

    // The next occurrence after the cursor, or the first one from the top.
    void find_next() {
        const QString text = query();
        if (text.isEmpty()) return;
        if (browser_->find(text)) {
            status_->clear();
            return;
        }
        // find() searches forward from the cursor, so wrapping means moving to the start, and a
        // failed second try restores the user's place and selection. With a single occurrence
        // already selected, the first find() fails and the second selects it again, reported as
        // continued from the top.
        const QTextCursor before = browser_->textCursor();
        browser_->setTextCursor(QTextCursor(browser_->document()));
        if (browser_->find(text)) {
            status_->setText(QStringLiteral("Continued from the top."));
        } else {
            browser_->setTextCursor(before);
            status_->setText(QStringLiteral("\"%1\" is not in this topic.").arg(text));
        }
    }

    void list_topics() {
        const QString text = query();
        results_->clear();
        const auto found = topics_containing(text);
        for (const TopicText* topic : found) {
            auto* item = new QListWidgetItem(topic->title, results_);
            // The title is only for display; open_result() builds the URL from this page name.
            item->setData(Qt::UserRole, topic->page);
        }
        results_->setVisible(!found.empty());
        // A blank query clears the status instead of reporting no match. In the count message the
        // query goes in last, because each arg() fills the lowest marker left and a typed "%2"
        // would otherwise be replaced.
        if (text.isEmpty())
            status_->clear();
        else if (found.empty())
            status_->setText(QStringLiteral("No topic contains \"%1\".").arg(text));
        else
            status_->setText(QStringLiteral("%1 of %2 topics contain \"%3\"; click one to open it.")
                                 .arg(found.size())
                                 .arg(topic_texts().size())
                                 .arg(text));
    }

    // May run twice for one click: the second run finds the page already loaded, goes back to the
    // top and selects the same first occurrence. Without the move to the top, find() would start
    // from the current cursor and could skip it.
    void open_result(QListWidgetItem* item) {
        const QUrl url(page_url(item->data(Qt::UserRole).toString()));
        if (browser_->source() != url) browser_->setSource(url);
        browser_->setTextCursor(QTextCursor(browser_->document()));
        browser_->find(query());
    }

    QTextBrowser* browser_ = nullptr;
    QLineEdit* field_ = nullptr;
    QListWidget* results_ = nullptr;
    QLabel* status_ = nullptr;
};

// The set holds an owner once however often it asks, so one quit_help() releases it; the pointers
// serve as keys and aren't dereferenced here.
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
    // Logged before the check, so a request for a page that doesn't exist is recorded too, though
    // it returns false without creating a window or adding a user.
    state().requests.push_back(request);
    trace("help " + request);
    if (!QFile::exists(QString(url).remove(0, 3))) return false;  // "qrc:/x" is the resource ":/x"
    if (!state().window) state().window = std::make_unique<HelpWindow>();
    state().window->show_page(url);
    state().users.insert(owner);
    return true;
}

}  // namespace

bool help_topic_exists(int context) { return QFile::exists(QStringLiteral(":/help/%1.html").arg(context)); }
bool help_file_found() { return QFile::exists(QStringLiteral(":/help/index.html")); }

std::vector<std::string> help_search(std::string_view text) {
    std::vector<std::string> pages;
    for (const TopicText* topic : topics_containing(QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed()))
        pages.push_back(topic->page.toStdString());
    return pages;
}

bool show_help_topic(Window* owner, int context) {
    return show_page(owner, topic_url(context), "topic " + std::to_string(context));
}

bool show_help_index(Window* owner) { return show_page(owner, index_url(), "index"); }

void quit_help(Window* owner) {
    state().requests.push_back("quit");
    trace("help quit");
    // Erasing an owner that isn't in the set does nothing. The window is hidden, not destroyed, so
    // it keeps its page and history for the next request.
    state().users.erase(owner);
    if (state().users.empty() && state().window) state().window->hide();
}

const std::vector<std::string>& help_requests() { return state().requests; }
void clear_help_requests() { state().requests.clear(); }

void shut_down_help() {
    // Widgets must be destroyed while the QApplication still exists, and static state can outlive
    // it. The request log stays readable.
    state().window.reset();
    state().users.clear();
}
