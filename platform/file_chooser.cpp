/*
 * Both questions follow one pattern: an installed function, if there is one, answers alone;
 * otherwise a Qt dialog runs, and the empty path it gives on cancel becomes nullopt.
 */
#include "file_chooser.h"

#include <QFileDialog>

namespace {

// Built on first use, so a chooser can be installed even during another file's static
// initialisation.
FileChooser& chooser() {
    static FileChooser installed;
    return installed;
}

SaveChooser& save_chooser() {
    static SaveChooser installed;
    return installed;
}

}  // namespace

std::optional<std::string> choose_picture_file(Window* owner) {
    if (chooser()) return chooser()(owner);
    const QString path = QFileDialog::getOpenFileName(
        owner ? owner->widget() : nullptr, QStringLiteral("A Picture of Your Own"), QString(),
        QStringLiteral("Pictures (*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG *.pgm *.PGM *.tov *.TOV);;All files (*)"));
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

// An empty std::function tests false, so installing one brings the dialog back.
void set_file_chooser(FileChooser installed) { chooser() = std::move(installed); }

std::optional<std::string> choose_save_file(Window* owner, const std::string& suggested) {
    return choose_save_file(owner, suggested, "PNG picture (*.png);;PGM picture (*.pgm);;TOV image (*.tov);;All files (*)");
}

std::optional<std::string> choose_save_file(Window* owner, const std::string& suggested, std::string_view filter) {
    // The installed function isn't given the filter, so it can't tell a picture from a plot by it.
    if (save_chooser()) return save_chooser()(owner, suggested);
    const QString path = QFileDialog::getSaveFileName(owner ? owner->widget() : nullptr, QStringLiteral("Save As"),
                                                      QString::fromStdString(suggested),
                                                      QString::fromUtf8(filter.data(), qsizetype(filter.size())));
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

void set_save_chooser(SaveChooser installed) { save_chooser() = std::move(installed); }
