#pragma once

namespace pixomare {

class Application;

// Answers the capture flows' questions about the recording. Set-up, once.
void abonner_video(Application& app);

}  // namespace pixomare
