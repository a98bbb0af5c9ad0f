#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gtk/gtk.h>

#include "commun/image.hpp"

namespace pixomare::gtk {

// The icon as a StatusNotifierItem, for the panels that show only those
// (over D-Bus, with its menu exported through dbusmenu). It follows the
// StatusNotifierWatcher: registered while one is on the session bus,
// again each time one comes back. Main thread only.
class IconeSni {
public:
    struct Rappels {
        std::function<void()> clic_gauche;
        std::function<void()> menu_contextuel;
        // True while a watcher holds the item: the XEmbed icon then hides.
        std::function<void(bool)> presence;
    };

    // `menu` is mirrored as it changes (labels, sensitivity, children,
    // submenus); its items are activated when chosen over D-Bus.
    static std::unique_ptr<IconeSni> creer(std::string id, std::string titre, std::string infobulle,
                                           const ImageRgba& image, GtkWidget* menu, Rappels rappels);
    virtual ~IconeSni() = default;
    virtual void changer_infobulle(const std::string& texte) = 0;
};

}  // namespace pixomare::gtk
