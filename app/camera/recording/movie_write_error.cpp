/*
 * Sorts an errno from the file layer into the user-facing failure kind with a worded detail. Codes
 * outside the listed groups become WriteFailed, prefixed with the caller's description of the
 * failed step.
 */
#include "app/camera/recording/movie_writer.h"

#include <cerrno>
#include <cstring>

namespace tarnel
{

MovieWriteError movieWriteErrorForErrno(int error, const char *whatFailed)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        // These three codes all read to the user as a full disk, so no strerror text is added.
        return {MovieWriteFailure::DiskFull, "the disk is full"};
    case EACCES:
    case EPERM:
    case EROFS:
        return {MovieWriteFailure::FolderNotWritable,
                std::string("the folder is not writable (") + std::strerror(error) + ")"};
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
        return {MovieWriteFailure::FolderMissing,
                std::string("the folder does not exist (") + std::strerror(error) + ")"};
    default:
        return {MovieWriteFailure::WriteFailed, std::string(whatFailed) + " (" + std::strerror(error) + ")"};
    }
}

} // namespace tarnel
