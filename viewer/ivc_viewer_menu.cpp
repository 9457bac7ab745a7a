// The plot's context menu: its items, their translations, and the menu for a position.

#include "viewer/ivc_viewer.h"

#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QMenu>

#include "core/program_dir.h"

namespace tarvel::viewer {

// Disconnecting first keeps a repeated call from connecting the signal twice, which would open two
// menus for one click.
void IvcViewer::enable_context_menu() {
    disable_context_menu();
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &IvcViewer::show_context_menu);
}

void IvcViewer::disable_context_menu() {
    disconnect(this, &QWidget::customContextMenuRequested, this, &IvcViewer::show_context_menu);
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void IvcViewer::localize_widget(const QHash<QString, QString>& translations) {
    // Each call replaces the whole translation state: an item whose key is absent loses its
    // earlier translation and falls back to its default text.
    for (MenuItem& item : menu_items_) {
        const auto found = translations.find(QString::fromLatin1(item.key));
        item.translation =
            found == translations.end() ? std::nullopt : std::optional<QString>(found.value());
    }
}

// Also supplies the titles of the save dialogs. An unknown key gives an empty string.
QString IvcViewer::menu_item_label(const QString& key) const {
    for (const MenuItem& item : menu_items_) {
        if (key == QLatin1String(item.key)) {
            return item.translation.value_or(QCoreApplication::translate("t", item.default_text));
        }
    }
    return {};
}

QMenu* IvcViewer::create_context_menu(const QPoint& pos) {
    // Callers must handle null: there is no menu while the centre marker is set, while the left
    // button is held, or outside the canvas.
    if (center_marker_ || left_button_held_ || !canvas_contains(pos)) {
        return nullptr;
    }
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu has to outlive the caller; it deletes itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto add_item = [this, menu](const char* key, const char* icon, bool enabled, auto&& action) {
        QAction* item = menu->addAction(menu_item_label(QString::fromLatin1(key)));
        // The key serves as object name, so an item can be found whatever language its label is
        // in.
        item->setObjectName(QString::fromLatin1(key));
        const QString icon_path = core::runtime_path(QStringLiteral("viewer/media/") + icon);
        if (QFile::exists(icon_path)) {
            item->setIcon(QIcon(icon_path));
        }
        item->setEnabled(enabled);
        connect(item, &QAction::triggered, this, action);
    };
    const bool has_record = check_non_empty_curves();
    add_item(EXPORT_IVC, "export.png", has_record, [this] { export_ivc(true); });
    if (owner_) {
        add_item(SAVE_SCREENSHOT, "screen.png", has_record, [this] { save_screenshot(); });
    }
    // The position is captured by value because the action runs after this function has returned.
    add_item(ADD_CURSOR, "add_cursor.png", has_record, [this, pos] { add_cursor(pos); });
    // The removal items depend on the cursors alone, so they stay enabled when no curve holds a
    // record.
    if (!cursors_->is_empty()) {
        if (cursors_->find_cursor_for_context_menu(pos)) {
            add_item(REMOVE_CURSOR, "remove_cursor.png", true, [this] { remove_cursor(); });
        }
        add_item(REMOVE_ALL_CURSORS, "remove_all_cursors.png", true,
                 [this] { remove_all_cursors(); });
    }
    return menu;
}

void IvcViewer::show_context_menu(const QPoint& pos) {
    if (QMenu* menu = create_context_menu(pos)) {
        // The request arrives in widget coordinates, while popup() expects global ones.
        menu->popup(mapToGlobal(pos));
    }
}

}  // namespace tarvel::viewer
