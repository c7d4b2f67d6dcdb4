#include "platform/trash.hpp"

#include "base/unicode.hpp"

#import <Foundation/Foundation.h>

// The Finder's trash, through the file manager, so that "Put Back" knows where a file came from.

namespace vantor {
namespace {

class FinderTrash final : public Trash {
  public:
    Result<void> move_to_trash(const Path& path) override {
        const std::string name = path.string();
        if (!is_utf8(name)) return fail_with("path is not valid UTF-8");
        @autoreleasepool {
            NSURL* url = [NSURL fileURLWithPath:[NSString stringWithUTF8String:name.c_str()]];
            NSError* error = nil;
            if ([[NSFileManager defaultManager] trashItemAtURL:url resultingItemURL:nil error:&error])
                return {};
            const char* text = error ? error.localizedDescription.UTF8String : nullptr;
            return fail_with(text ? std::string(text) : std::string("the Trash refused the file"));
        }
    }
};

}  // namespace

std::unique_ptr<Trash> system_trash() {
    return std::make_unique<FinderTrash>();
}

}  // namespace vantor
