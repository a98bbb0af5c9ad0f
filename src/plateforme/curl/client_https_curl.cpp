/*
 * Fetches an HTTPS address with libcurl and returns its body and status, or a French cause
 * prefixed by the address. Each call builds its own easy handle: it refuses every protocol but
 * HTTPS, even on redirects, and follows at most ten redirects. The body is gathered by the write
 * callback into the response through a Reception, which also carries any failure raised while
 * appending. The library's one-time global setup runs on the first request, before any handle is
 * made.
 */
#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "commun/runtime.hpp"
#include "plateforme/https.hpp"

namespace pixomare {
namespace {

// Lets a unique_ptr release the easy handle with curl_easy_cleanup when the request returns, on
// every path.
struct LibererCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// Shared between the request and the write callback for one transfer only.
struct Reception {
    std::vector<uint8_t>& corps;
    // What stopped the transfer from the write callback, in French.
    std::string panne;
};

// Called by curl: a throw must not unwind through it. Any other count than
// n makes curl stop with a write error.
size_t recevoir(char* donnees, size_t taille, size_t nombre, void* r) noexcept {
    // The pointer is the Reception given as CURLOPT_WRITEDATA, which outlives the transfer.
    auto& reception = *static_cast<Reception*>(r);
    try {
        const size_t n = taille * nombre;
        reception.corps.insert(reception.corps.end(), reinterpret_cast<const uint8_t*>(donnees),
                               reinterpret_cast<const uint8_t*>(donnees) + n);
        return n;
    } catch (const std::bad_alloc&) {
        reception.panne = "mémoire insuffisante";
    } catch (...) {
        reception.panne = texte_interruption(std::current_exception());
    }
    // Returning 0 instead of n makes curl abort; the request then reports `panne` rather than
    // curl's generic write error.
    return 0;
}

// The French cause of a failed request; the library's text follows in
// parentheses.
std::string cause_reseau(CURLcode r, const char* message) {
    const char* phrase;
    switch (r) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            phrase = "serveur introuvable (pas de réseau ?)";
            break;
        case CURLE_COULDNT_CONNECT:
            phrase = "connexion au serveur impossible";
            break;
        case CURLE_OPERATION_TIMEDOUT:
            phrase = "le serveur n'a pas répondu à temps";
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CONNECT_ERROR:
            phrase = "connexion sécurisée refusée (certificat non reconnu)";
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
            phrase = "adresse non HTTPS refusée";
            break;
        case CURLE_TOO_MANY_REDIRECTS:
            phrase = "trop de redirections";
            break;
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            phrase = "connexion interrompue";
            break;
        case CURLE_OUT_OF_MEMORY:
            phrase = "mémoire insuffisante";
            break;
        default:
            phrase = "échec de la requête";
            break;
    }
    // An empty error buffer falls back to curl's own text for the code, e.g. CURLE_COULDNT_CONNECT
    // with no message gives "connexion au serveur impossible (" followed by curl_easy_strerror's
    // text and ")".
    return std::string(phrase) + " (" + (message && message[0] ? message : curl_easy_strerror(r)) + ")";
}

class ClientHttpsCurl final : public ClientHttps {
public:
    explicit ClientHttpsCurl(std::optional<std::filesystem::path> autorites) : m_autorites(std::move(autorites)) {}

    Resultat<ReponseHttps> obtenir(const std::string& url, std::chrono::seconds delai) override {
        static std::once_flag initialisation;
        CURLcode init = CURLE_OK;
        // The global setup runs once per process; only the call that ran it can see a failure
        // here.
        std::call_once(initialisation, [&] { init = curl_global_init(CURL_GLOBAL_DEFAULT); });
        if (init != CURLE_OK) return Erreur(url + " : " + cause_reseau(init, nullptr));

        std::unique_ptr<CURL, LibererCurl> c(curl_easy_init());
        if (!c) return Erreur(url + " : curl_easy_init a échoué");
        ReponseHttps reponse;
        char message[CURL_ERROR_SIZE] = {};
        CURL* h = c.get();
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, message);
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
        // Stops curl from using signals for its timeouts, which would clash with other threads of
        // the process.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        // The delay bounds the whole transfer, redirects included; libcurl reads 0 as no limit.
        curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(delai.count()));
        curl_easy_setopt(h, CURLOPT_USERAGENT, "Pixomare");
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &recevoir);
        Reception reception{reponse.corps, {}};
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &reception);
        // With a given authority file, the system's certificate folder is turned off so that only
        // that file is trusted.
        if (m_autorites) {
            curl_easy_setopt(h, CURLOPT_CAINFO, m_autorites->c_str());
            curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
        }
        const CURLcode r = curl_easy_perform(h);
        // Checked before the curl code: a write failure also makes curl fail, and the callback's
        // cause is the more precise one.
        if (!reception.panne.empty()) return Erreur(url + " : " + reception.panne);
        if (r != CURLE_OK) return Erreur(url + " : " + cause_reseau(r, message));
        // Redirects are followed, so this is the status of the last response.
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reponse.statut);
        // Any status of 400 or more fails the request and drops the received body.
        if (reponse.statut >= 400) return Erreur(url + " a répondu " + std::to_string(reponse.statut));
        return reponse;
    }

private:
    std::optional<std::filesystem::path> m_autorites;
};

}  // namespace

std::shared_ptr<ClientHttps> creer_client_https(std::optional<std::filesystem::path> autorites) {
    return std::make_shared<ClientHttpsCurl>(std::move(autorites));
}

}  // namespace pixomare
