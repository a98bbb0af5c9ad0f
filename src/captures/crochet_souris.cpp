#include "captures/crochet_souris.hpp"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <system_error>
#include <vector>

#include "commun/rappel_c.hpp"

namespace pixomare {
namespace {

using namespace std::chrono_literals;
constexpr auto PERIODE = 2000ms;

uint64_t position(int32_t x, int32_t y) {
    return (uint64_t{static_cast<uint32_t>(x)} << 32) | static_cast<uint32_t>(y);
}

}  // namespace

CrochetSouris::CrochetSouris(RaccourcisGlobaux& plateforme, Declencher declencher)
    : m_plateforme(plateforme), m_declencher(std::move(declencher)) {}

CrochetSouris::~CrochetSouris() {
    m_plateforme.definir_recepteurs({}, {});
    {
        std::lock_guard g(m_mutex);
        m_arret = true;
    }
    m_cv.notify_all();
    if (m_fil.joinable()) m_fil.join();
}

void CrochetSouris::demarrer() {
    {
        std::lock_guard g(m_mutex);
        if (m_lance) return;
        m_lance = true;
    }
    try {
        m_fil = std::thread([this] { sans_exception([this] { boucle(); }); });
    } catch (const std::system_error&) {
        std::lock_guard g(m_mutex);
        m_lance = false;
        m_refuse = true;
        return;
    }
    pthread_setname_np(m_fil.native_handle(), "crochet-souris");
    std::unique_lock g(m_mutex);
    m_cv.wait_for(g, 2s, [this] { return m_pret; });
}

void CrochetSouris::suspendre(bool suspendu) {
    m_suspendu = suspendu;
    reevaluer();
}

void CrochetSouris::reevaluer() {
    if (std::this_thread::get_id() == m_fil.get_id()) {
        traiter({Genre::reevaluer});
        return;
    }
    auto fait = std::make_shared<std::promise<void>>();
    auto futur = fait->get_future();
    if (poster({Genre::reevaluer, 0, fait})) futur.wait();
}
void CrochetSouris::retirer() { poster({Genre::retirer}); }

bool CrochetSouris::poster(Message m) {
    {
        std::lock_guard g(m_mutex);
        // Before the thread runs, its first pass sees the keys anyway.
        if (!m_lance || m_arret) return false;
        m_file.push_back(std::move(m));
    }
    m_cv.notify_all();
    return true;
}

bool CrochetSouris::une_cle() const {
    for (const auto& c : m_cles)
        if (c) return true;
    return false;
}

void CrochetSouris::procedure(const PressionBouton& p) {
    const auto debut = std::chrono::steady_clock::now();
    m_derniere_position = position(p.x, p.y);
    // A release needs nothing: the server ends the grab that the press
    // started with it, and keeps it from the window below as well, also
    // when the shortcuts were suspended in between.
    if (p.enfonce) {
        const uint16_t cle = static_cast<uint16_t>(p.modificateurs * 256 + p.bouton);
        for (size_t i = 0; i < m_cles.size(); ++i) {
            if (m_cles[i] != cle) continue;
            // A grab released just too late for this press: it is taken
            // already, but starts nothing.
            if (!m_suspendu) poster({Genre::declencher, i});
            break;
        }
    }
    const uint64_t duree = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - debut).count());
    uint64_t max = m_duree_max_ns;
    while (duree > max && !m_duree_max_ns.compare_exchange_weak(max, duree)) {
    }
}

JsonOrdonne CrochetSouris::sonde() const {
    JsonOrdonne j = JsonOrdonne::object();
    j["pose"] = m_pose.load();
    j["refuse"] = m_refuse.load();
    j["reposes"] = m_reposes.load();
    j["dureeMaxUs"] = static_cast<double>(m_duree_max_ns.load()) / 1000.0;
    return j;
}

void CrochetSouris::installer() {
    if (m_suspendu) {
        // Clicks pass through meanwhile; whether the server would refuse
        // the grabs is only known when they are taken again.
        (void)m_plateforme.saisir_boutons({});
        m_pose = true;
        m_saisies_tenues = true;
        return;
    }
    std::vector<BoutonSaisi> boutons;
    for (const auto& c : m_cles) {
        const uint16_t cle = c;
        if (cle) boutons.push_back({static_cast<uint32_t>(cle >> 8), static_cast<uint8_t>(cle & 0xff)});
    }
    const auto r = m_plateforme.saisir_boutons(boutons);
    m_refuse = !r.has_value();
    if (auto p = m_plateforme.position_pointeur()) m_derniere_position = position(p->first, p->second);
    m_pose = r.has_value();
    m_saisies_tenues = r.has_value();
}

void CrochetSouris::enlever() {
    (void)m_plateforme.saisir_boutons({});
    m_pose = false;
    m_saisies_tenues = false;
}

void CrochetSouris::boucle() {
    if (une_cle()) installer();
    std::unique_lock g(m_mutex);
    m_pret = true;
    m_en_marche = true;
    m_cv.notify_all();
    auto prochain = std::chrono::steady_clock::now() + PERIODE;
    while (!m_arret) {
        if (!m_cv.wait_until(g, prochain, [this] { return m_arret || !m_file.empty(); })) {
            g.unlock();
            tic();
            g.lock();
            prochain = std::chrono::steady_clock::now() + PERIODE;
            continue;
        }
        if (m_arret) break;
        const Message m = std::move(m_file.front());
        m_file.pop_front();
        g.unlock();
        traiter(m);
        if (m.fait) m.fait->set_value();
        g.lock();
    }
    // Nobody waits for what is left.
    for (auto& m : m_file)
        if (m.fait) m.fait->set_value();
    m_file.clear();
    m_en_marche = false;
}

void CrochetSouris::traiter(const Message& m) {
    switch (m.genre) {
        case Genre::declencher:
            // Windows needed a neutral key here so that the held Alt did not
            // open a menu; the X server delivers the modifier's release to
            // the focused window as usual, so nothing is injected.
            m_declencher(m.index);
            break;
        case Genre::reevaluer:
            // Grabs are taken again at every change: the set of buttons, the
            // modifiers or the suspension may have changed.
            if (une_cle())
                installer();
            else if (m_pose)
                enlever();
            break;
        case Genre::retirer:
            if (m_pose && m_saisies_tenues) {
                (void)m_plateforme.saisir_boutons({});
                m_saisies_tenues = false;
                if (auto p = m_plateforme.position_pointeur()) m_derniere_position = position(p->first, p->second);
            }
            break;
    }
}

void CrochetSouris::tic() {
    if (m_pose) {
        // The X server keeps a passive grab for as long as our connection
        // lives: unlike a hook it is never dropped behind our back, so in
        // normal running there is nothing to put back and the count stays 0.
        // Only the probe's "retirer" releases the grabs while the hook still
        // counts as put; the first tick after the pointer moves takes them
        // again.
        if (m_saisies_tenues) return;
        const auto p = m_plateforme.position_pointeur();
        if (!p || position(p->first, p->second) == m_derniere_position) return;
        installer();
        ++m_reposes;
        std::fprintf(stderr,
                     "capture_crochet_repose : curseur déplacé sans que la procédure le voie, crochet reposé\n");
    } else if (une_cle()) {
        installer();
    }
}

}  // namespace pixomare
