#include "captures/texte.hpp"

#include "application/application.hpp"

namespace pixomare {

void reveiller_lecture_texte(Application& app) {
    if (auto* canal = app.etats().essayer<CanalLectureTexte>()) canal->envoyer();
}

}  // namespace pixomare
