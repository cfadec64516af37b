// A file a run made for the user beside its results (the JPEG demo's .jpg),
// kept until the next run or the end of the dialog; removed with its keeper.
#pragma once

#include <string>

class KeptFile {
public:
    KeptFile() = default;
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;
    ~KeptFile() { remove(); }

    void keep(std::string path);
    void remove();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
