/*
 * Connects one web window's GTK and WebKit signals to handlers that all receive that FenetreWeb as
 * user data and report to its owner. Window signals carry close requests, forgetting on destroy,
 * shape updates, move and resize events, and focus. View signals record the held mouse button,
 * filter navigations, responses, new views and permissions, govern the context menu and flag a
 * lost web process. Script messages on the bridge's channel go to the owner's command channel.
 * Handlers that call into the owner run inside sans_exception, so no exception crosses GLib's C
 * frames.
 */
#include "hote/signaux_fenetre.hpp"

#include "commun/rappel_c.hpp"
#include "hote/canal_commandes.hpp"
#include "hote/capacites.hpp"
#include "hote/fenetres_web.hpp"
#include "hote/forme_fenetre.hpp"
#include "hote/origine.hpp"
#include "hote/script_pont.hpp"

namespace pixomare {
namespace {

// The user data is the FenetreWeb itself, so it is only valid while that window lives.
FenetreWeb& de(gpointer donnees) { return *static_cast<FenetreWeb*>(donnees); }

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer f) {
    sans_exception([f] { de(f).proprietaire->demander_fermeture(de(f)); });
    // TRUE stops GTK's default destroy; whether the window closes is left to the owner.
    return TRUE;
}

void on_destroy(GtkWidget*, gpointer f) {
    sans_exception([f] { de(f).proprietaire->oublier(de(f)); });
}

void configurer(FenetreWeb& f) {
    const GeometrieFenetre g = geometrie_de(f.fenetre);
    const auto avant = f.geometrie_connue;
    f.geometrie_connue = g;
    // The first configure finds no known geometry, so it counts as both a move and a resize.
    const bool deplacee = !avant || avant->x != g.x || avant->y != g.y;
    const bool redimensionnee = !avant || avant->largeur != g.largeur || avant->hauteur != g.hauteur;
    if (redimensionnee) {
        gint l, h;
        gtk_window_get_size(f.fenetre, &l, &h);
        // The shape is recomputed only when the size changed, using GTK's own window size.
        appliquer_forme(f, l, h);
    }
    // The handler may destroy the window: look it up again in between.
    const std::string label = f.label;
    FenetresWeb& proprietaire = *f.proprietaire;
    if (deplacee) proprietaire.signaler(f, EvenementFenetre::deplacee);
    // The resize event is sent only if a lookup by label still finds this same object after the
    // move was reported.
    if (FenetreWeb* encore = proprietaire.trouver(label); encore == &f && redimensionnee)
        proprietaire.signaler(f, EvenementFenetre::redimensionnee);
}

gboolean on_configure_event(GtkWidget*, GdkEventConfigure*, gpointer f) {
    sans_exception([f] { configurer(de(f)); });
    // FALSE lets GTK go on handling the event.
    return FALSE;
}

gboolean on_focus_in_event(GtkWidget*, GdkEventFocus*, gpointer f) {
    sans_exception([f] { de(f).proprietaire->signaler(de(f), EvenementFenetre::focus); });
    return FALSE;
}

gboolean on_button_press_event(GtkWidget*, GdkEventButton* e, gpointer f) {
    // Only single presses are stored; double- and triple-click events leave the stored press as it
    // is.
    if (e->type == GDK_BUTTON_PRESS)
        de(f).dernier_appui =
            AppuiSouris{e->button, static_cast<gint>(e->x_root), static_cast<gint>(e->y_root), e->time};
    return FALSE;
}

// A move follows a held button only: once released there is nothing to follow.
gboolean on_button_release_event(GtkWidget*, GdkEventButton*, gpointer f) {
    de(f).dernier_appui.reset();
    return FALSE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType genre, gpointer f) {
    switch (genre) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            auto* action =
                webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            if (uri && navigation_permise(uri)) {
                webkit_policy_decision_use(decision);
            } else {
                webkit_policy_decision_ignore(decision);
                // Refused navigations are counted on the window.
                ++de(f).navigations_refusees;
            }
            // TRUE tells WebKit the decision was taken here.
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            // What the view cannot show would become a download.
            if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
                webkit_policy_decision_use(decision);
            else
                webkit_policy_decision_ignore(decision);
            return TRUE;
        default:
            // Any other kind of decision is refused.
            webkit_policy_decision_ignore(decision);
            return TRUE;
    }
}

// Returning null means no new view is created for a request to open one.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* demande, gpointer f) {
    bool accordee = false;
    // Windows whose label peut_filmer refuses have every permission request denied.
    if (peut_filmer(de(f).label)) {
        if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(demande)) {
            auto* m = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(demande);
            // Video alone: a camera request that also asks for a microphone or the screen is
            // denied.
            accordee = webkit_user_media_permission_is_for_video_device(m) &&
                       !webkit_user_media_permission_is_for_audio_device(m) &&
                       !webkit_user_media_permission_is_for_display_device(m);
        } else if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(demande)) {
            // Device enumeration is granted to the same windows.
            accordee = true;
        }
    }
    if (accordee)
        webkit_permission_request_allow(demande);
    else
        webkit_permission_request_deny(demande);
    return TRUE;
}

// A page asking to close destroys its GTK window, which then reaches on_destroy.
void on_close(WebKitWebView*, gpointer f) { gtk_widget_destroy(GTK_WIDGET(de(f).fenetre)); }

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer f) {
    // The loss is only flagged on the window here.
    de(f).processus_perdu = true;
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer f) {
    // WebKit's menu (reload, back, inspect) belongs to development only.
    return !de(f).proprietaire->dev();
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* valeur, WebKitScriptMessageReply* reponse, gpointer f) {
    // TRUE tells WebKit that the reply object has been taken over.
    sans_exception([&] { de(f).proprietaire->canal().recevoir(de(f), valeur, reponse); });
    return TRUE;
}

}  // namespace

void connecter_signaux(FenetreWeb& f) {
    // Every handler gets this same pointer, so f must outlive all of these connections.
    gpointer d = &f;
    g_signal_connect(f.fenetre, "delete-event", G_CALLBACK(on_delete_event), d);
    g_signal_connect(f.fenetre, "destroy", G_CALLBACK(on_destroy), d);
    g_signal_connect(f.fenetre, "configure-event", G_CALLBACK(on_configure_event), d);
    g_signal_connect(f.fenetre, "focus-in-event", G_CALLBACK(on_focus_in_event), d);
    g_signal_connect(f.vue, "button-press-event", G_CALLBACK(on_button_press_event), d);
    g_signal_connect(f.vue, "button-release-event", G_CALLBACK(on_button_release_event), d);
    g_signal_connect(f.vue, "decide-policy", G_CALLBACK(on_decide_policy), d);
    g_signal_connect(f.vue, "create", G_CALLBACK(on_create), d);
    g_signal_connect(f.vue, "permission-request", G_CALLBACK(on_permission_request), d);
    g_signal_connect(f.vue, "close", G_CALLBACK(on_close), d);
    g_signal_connect(f.vue, "web-process-terminated", G_CALLBACK(on_web_process_terminated), d);
    g_signal_connect(f.vue, "context-menu", G_CALLBACK(on_context_menu), d);
    // The detail limits the handler to messages posted to the channel named CANAL_MESSAGES.
    const std::string signal = "script-message-with-reply-received::" + std::string(CANAL_MESSAGES);
    g_signal_connect(f.contenu.get(), signal.c_str(), G_CALLBACK(on_script_message), d);
}

}  // namespace pixomare
