/*
 * Recycles pictures of one size. take() reuses an idle picture or allocates one, and the last
 * holder's release hands it back through a weak pool reference, or frees it once the pool is gone.
 */
#include "app/camera/recording/i420_image_pool.h"

namespace tarnel
{

std::shared_ptr<I420ImagePool> I420ImagePool::create(std::size_t kept)
{
    return std::make_shared<I420ImagePool>(Token{}, kept);
}

std::shared_ptr<I420Image> I420ImagePool::take(int width, int height)
{
    std::unique_ptr<I420Image> picture;
    {
        std::lock_guard lock(lock_);
        // Idle pictures of another size are thrown away until one matches or none remain.
        while (!idle_.empty() && !picture) {
            picture = std::move(idle_.back());
            idle_.pop_back();
            if (picture->width() != width || picture->height() != height)
                picture.reset(); // the size in use changed: the old pictures go
        }
    }
    if (!picture)
        picture = std::make_unique<I420Image>(width, height);
    if (picture->empty())
        return nullptr;
    return std::shared_ptr<I420Image>(picture.release(), [weak = weak_from_this()](I420Image *released) {
        if (auto pool = weak.lock())
            pool->giveBack(released);
        else
            delete released;
    });
}

void I420ImagePool::giveBack(I420Image *picture)
{
    std::unique_ptr<I420Image> owned(picture);
    std::lock_guard lock(lock_);
    // When the pool is full, the picture is freed after the lock is released, because owned
    // outlives the guard.
    if (idle_.size() < kept_)
        idle_.push_back(std::move(owned));
}

} // namespace tarnel
