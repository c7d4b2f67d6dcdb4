#include "platform/file_manager.hpp"

#include "base/unicode.hpp"

#import <AppKit/AppKit.h>

namespace vantor {
namespace {

class Finder final : public FileManager {
  public:
    void reveal(const Path& path) override {
        const std::string name = path.string();
        if (!is_utf8(name)) return;
        @autoreleasepool {
            NSURL* url = [NSURL fileURLWithPath:[NSString stringWithUTF8String:name.c_str()]];
            [[NSWorkspace sharedWorkspace] activateFileViewerSelectingURLs:@[ url ]];
        }
    }
};

}  // namespace

std::unique_ptr<FileManager> system_file_manager() {
    return std::make_unique<Finder>();
}

}  // namespace vantor
