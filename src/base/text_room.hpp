#pragma once

#include <cstddef>

namespace vantor {

/// While it lives, the texts of their own that `TextWord`s made on its thread take beyond their
/// word lie side by side in pages of 64 KiB, where each would take a block of the allocator's: a
/// block carries the allocator's own eight bytes and is rounded up to sixteen, so that an id of
/// nine bytes takes thirty-two. Open one around the reading of a whole library's records.
///
/// A page is freed once the scope has moved past it and the last text in it is dropped, on
/// whichever thread that happens; a text kept long after its fellows keeps its page. Copies of a
/// text are texts of their own, made where the copy is made, so a record copied out of a library
/// keeps none of its pages. Scopes nest; the innermost serves.
class TextRoom {
  public:
    TextRoom();
    ~TextRoom();
    TextRoom(const TextRoom&) = delete;
    TextRoom& operator=(const TextRoom&) = delete;

    /// `size` bytes aligned to four from the innermost room open on this thread, or null when none
    /// is open or the text is too long to share a page. Each is given back with `give_back`.
    static unsigned char* take(std::size_t size);
    /// Gives back the `size` bytes that `take` gave, from any thread. The last text a room gave
    /// takes its bytes back into the room, so that texts made and dropped at once, such as a record's
    /// copy of a list that another record already holds, leave no hole when dropped last first.
    static void give_back(const unsigned char* taken, std::size_t size);

  private:
    struct Page;

    Page* page_ = nullptr;
    std::size_t used_ = 0;
    TextRoom* outer_;
};

}  // namespace vantor
