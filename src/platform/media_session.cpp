/*
 * When VANTOR_NO_MEDIA_SESSION is defined, supplies a factory that returns null.
 */
#include "platform/media_session.hpp"

#ifdef VANTOR_NO_MEDIA_SESSION
namespace vantor {

std::unique_ptr<MediaSession> system_media_session() {
    return nullptr;
}

}  // namespace vantor
#endif
