/*
 * Builds each widget with the services it needs and hands it to put(), which inserts it in the
 * tree and returns the same pointer with its concrete type. Widgets are made as shared pointers
 * because their touch or tap handlers call shared_from_this().
 */
#pragma once
// Makes widgets and puts them into a group (the stage root when none is
// given), the same way Display makes nodes: newX(parent, options).
#include <memory>

#include "platform/widgets/button.hpp"
#include "platform/widgets/scroll_view.hpp"
#include "platform/widgets/table_view.hpp"
#include "platform/widgets/text_field.hpp"

namespace oxyra {

class Widgets {
public:
    Widgets(Display& display, Animator& animator, Keyboard& keyboard)
        : display_(display), animator_(animator), keyboard_(keyboard) {}

    std::shared_ptr<Button> newButton(Group* parent, ButtonOptions o) {
        return put(parent, std::make_shared<Button>(display_, std::move(o)));
    }
    std::shared_ptr<TableView> newTableView(Group* parent, TableViewOptions o) {
        return put(parent, std::make_shared<TableView>(display_, animator_, std::move(o)));
    }
    std::shared_ptr<ScrollView> newScrollView(Group* parent, ScrollViewOptions o) {
        return put(parent, std::make_shared<ScrollView>(display_, animator_, std::move(o)));
    }
    std::shared_ptr<TextField> newTextField(Group* parent, TextFieldOptions o) {
        return put(parent, std::make_shared<TextField>(display_, keyboard_, std::move(o)));
    }

private:
    template <class T>
    std::shared_ptr<T> put(Group* parent, std::shared_ptr<T> w) {
        (parent ? *parent : display_.stage().root()).insert(w);
        return w;
    }
    // Held by reference and passed on to widgets that keep references of their own, so these three
    // must outlive both the factory and the widgets.
    Display& display_;
    Animator& animator_;
    Keyboard& keyboard_;
};

}  // namespace oxyra
