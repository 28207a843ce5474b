#pragma once
// What script commands and elements may ask of the UI thread: change the
// views on the display, place the next pop-up, request another screen from
// the Brain, apply a resource set, broadcast a user command. The UI module
// implements it; the script context hands it to whoever needs it.

#include <string>

#include "ui/MenuLocation.h"

namespace Ui {

class UiServices {
public:
    virtual ~UiServices() = default;

    // Drops every layer and shows the view of that name alone.
    virtual void setView(const std::wstring& name) = 0;
    // Puts an overlay view on top; newSet starts an overlay set.
    virtual void pushOverlayView(const std::wstring& name, bool newSet) = 0;
    // Drops the top layer; the bottom view is never dropped.
    virtual void popOverlayView() = 0;
    // Drops the layers of the newest overlay set.
    virtual void popOverlayViewSet() = 0;
    // The place of views and elements aligned "Menu" from the next pushed
    // view on, until it is set again.
    virtual void setMenuLocation(const MenuLocation& location) = 0;
    virtual MenuLocation menuLocation() const = 0;
    // Asks the Brain for the screen of that name.
    virtual void setScreen(const std::wstring& name) = 0;
    // Applies the resource set of that name to the script context.
    virtual void applyResourceSet(const std::wstring& name) = 0;
    // Offers the word to the elements of the top layer.
    virtual void userCommand(const std::wstring& name) = 0;
};

}  // namespace Ui
