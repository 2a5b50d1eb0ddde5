// Turns the fragmented movie written during recording into an ordinary one: the same packets,
// no re-encoding, one index (moov) at the end, through a hidden temporary file in the same
// folder that is renamed over the original only once it is complete. The movie is read back
// through the descriptor that wrote it, with the container's demuxer named rather than guessed
// from the bytes.

#include "app/camera/recording/ffmpeg_movie_writer.h"
#include "app/camera/recording/movie_avio.h"
#include "app/core/hidden_temporary_files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tarnel
{
namespace
{

struct InputCloser {
    void operator()(AVFormatContext *f) const { avformat_close_input(&f); }
};
struct OutputDeleter {
    void operator()(AVFormatContext *f) const { avformat_free_context(f); }
};

std::optional<MovieWriteError> copyPackets(AVFormatContext *input, AVFormatContext *output)
{
    AVPacket *packet = av_packet_alloc();
    std::optional<MovieWriteError> error;
    for (;;) {
        int result = av_read_frame(input, packet);
        if (result == AVERROR_EOF)
            break;
        if (result < 0) {
            error = MovieWriteError{MovieWriteFailure::WriteFailed, "the recorded movie cannot be read back"};
            break;
        }
        if (packet->stream_index != 0) {
            av_packet_unref(packet);
            continue;
        }
        av_packet_rescale_ts(packet, input->streams[0]->time_base, output->streams[0]->time_base);
        packet->pos = -1;
        result = av_write_frame(output, packet);
        av_packet_unref(packet);
        if (result < 0) {
            error = MovieWriteError{MovieWriteFailure::WriteFailed, "the movie cannot be rewritten"};
            break;
        }
    }
    av_packet_free(&packet);
    return error;
}

} // namespace

std::optional<MovieWriteError> rewriteAsPlainMovie(MovieFile &source, const std::string &path,
                                                   MovieContainer container, MovieFileSystem &fileSystem)
{
    const MovieWriteError unreadable{MovieWriteFailure::WriteFailed,
                                     "the recorded movie cannot be read back"};
    // One demuxer reads both containers; named, so no other format's reader is ever tried.
    const AVInputFormat *demuxer = av_find_input_format("mov");
    MovieReadAvio reader(source);
    AVFormatContext *rawInput = avformat_alloc_context();
    if (!demuxer || !rawInput || !reader.context()) {
        avformat_free_context(rawInput);
        return unreadable;
    }
    rawInput->pb = reader.context();
    rawInput->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&rawInput, nullptr, demuxer, nullptr) < 0)
        return unreadable; // rawInput is freed on failure
    std::unique_ptr<AVFormatContext, InputCloser> input(rawInput);
    if (input->nb_streams < 1 || input->streams[0]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
        return MovieWriteError{MovieWriteFailure::WriteFailed, "the recorded movie has no video"};

    MovieFileOpenResult file = fileSystem.createTemporary(path, movieRewriteTemporaryKind);
    if (!file.file)
        return movieWriteErrorForErrno(file.error, "the movie cannot be rewritten");
    const std::string temporaryPath = file.path;
    std::optional<MovieWriteError> error;
    {
        MovieAvio io(std::move(file.file));
        AVFormatContext *rawOutput = nullptr;
        avformat_alloc_output_context2(&rawOutput, nullptr, muxerName(container), nullptr);
        std::unique_ptr<AVFormatContext, OutputDeleter> output(rawOutput);
        output->pb = io.context();
        output->flags |= AVFMT_FLAG_CUSTOM_IO;
        AVStream *stream = avformat_new_stream(output.get(), nullptr);
        avcodec_parameters_copy(stream->codecpar, input->streams[0]->codecpar);
        stream->codecpar->codec_tag = 0;
        stream->time_base = input->streams[0]->time_base;
        if (avformat_write_header(output.get(), nullptr) < 0)
            error = MovieWriteError{MovieWriteFailure::WriteFailed, "the movie cannot be rewritten"};
        if (!error)
            error = copyPackets(input.get(), output.get());
        if (!error && av_write_trailer(output.get()) < 0)
            error = MovieWriteError{MovieWriteFailure::WriteFailed, "the movie cannot be rewritten"};
        if (int closeError = io.close(); closeError != 0)
            error = movieWriteErrorForErrno(closeError, "the movie cannot be rewritten");
    }
    if (!error) {
        if (int renameError = fileSystem.rename(temporaryPath, path); renameError != 0)
            error = movieWriteErrorForErrno(renameError, "the movie cannot be renamed");
    }
    if (error)
        fileSystem.remove(temporaryPath);
    return error;
}

} // namespace tarnel
