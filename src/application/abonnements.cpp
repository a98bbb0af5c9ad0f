/*
 * Subscribes the video, companion and notification-menu modules to the application's notices, in
 * that order.
 */
#include "application/abonnements.hpp"

#include "application/menu/menu_notification.hpp"
#include "compagnons/abonnements_compagnons.hpp"
#include "video/abonnements_video.hpp"

namespace pixomare {

void abonner_modules(Application& app) {
    abonner_video(app);
    abonner_compagnons(app);
    abonner_menu_notification(app);
}

}  // namespace pixomare
