#pragma once

#include "base/files.hpp"
#include "metadata/trash.hpp"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace vantor::test {

/// A trash that moves files into a folder of its own, in the order asked, and refuses the names it
/// is told to.
class FakeTrash final : public Trash {
  public:
    explicit FakeTrash(Path folder) : folder_(std::move(folder)) {
        static_cast<void>(create_folders(folder_));
    }

    Result<void> move_to_trash(const Path& path) override {
        const std::string name = path_text(path.filename());
        if (refused.contains(name)) return fail("the trash refused {}", name);
        if (std::rename(path.c_str(), (folder_ / fmt::format("{}-{}", moved.size(), name)).c_str()) != 0) {
            return fail_with(describe(last_error()));
        }
        moved.push_back(name);
        return {};
    }

    std::set<std::string> refused;
    std::vector<std::string> moved;

  private:
    Path folder_;
};

}  // namespace vantor::test
