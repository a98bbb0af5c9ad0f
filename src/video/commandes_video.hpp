#pragma once

namespace pixomare {

class Aiguilleur;

// video_etat, video_reglages, video_regler.
void enregistrer_commandes_video(Aiguilleur& aiguilleur);

}  // namespace pixomare
