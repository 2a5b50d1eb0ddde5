#pragma once
// Full-size pictures handed out again once every holder has let go, instead of a fresh
// allocation per frame: a 3840 × 2160 picture is 12 MB, and a new one costs the kernel a page
// fault and a cleared page for every 4 kB the decoder first writes (measured: several
// percent of a recording's processor time). The pool keeps a few pictures of the size in use;
// a picture of another size (the camera switched) is made fresh and the old ones are dropped.
//
// Threads: take() from any thread; a picture comes back on whichever thread drops its last
// reference, also after the pool is gone (it is then simply freed).

#include "app/camera/recording/i420_image.h"

#include <memory>
#include <mutex>
#include <vector>

namespace tarnel
{

class I420ImagePool : public std::enable_shared_from_this<I420ImagePool>
{
    struct Token {
    };

  public:
    // Keeps at most `kept` idle pictures.
    static std::shared_ptr<I420ImagePool> create(std::size_t kept);
    I420ImagePool(Token, std::size_t kept) : kept_(kept) {}

    // A picture of this size whose pixels are left as they were (the caller writes every one);
    // null when it cannot be allocated.
    std::shared_ptr<I420Image> take(int width, int height);

  private:
    void giveBack(I420Image *picture);

    const std::size_t kept_;
    std::mutex lock_;
    std::vector<std::unique_ptr<I420Image>> idle_; // guarded by lock_
};

} // namespace tarnel
