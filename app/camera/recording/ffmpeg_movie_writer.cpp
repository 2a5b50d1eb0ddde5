#include "app/camera/recording/ffmpeg_movie_writer.h"

#include "app/camera/recording/movie_avio.h"
#include "app/camera/recording/movie_header_duration.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <filesystem>
#include <mutex>

namespace tarnel
{
namespace
{

// 90 kHz, the usual video clock of MPEG-4 and QuickTime files.
constexpr AVRational movieTimeBase{1, 90000};
constexpr std::int64_t keyFrameInterval = 90000; // one second: one fragment per second
constexpr const char *fragmentedMovieFlags = "frag_keyframe+empty_moov+default_base_moof";

std::string ffmpegErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

struct CodecContextDeleter {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FormatContextDeleter {
    void operator()(AVFormatContext *f) const { avformat_free_context(f); }
};
struct PacketDeleter {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};

void releaseSharedImage(void *opaque, std::uint8_t *)
{
    delete static_cast<I420ImagePtr *>(opaque);
}

class FfmpegMovieWriter final : public MovieWriter
{
  public:
    FfmpegMovieWriter(MovieWriterSettings settings, MovieFileSystem &fileSystem)
        : settings_(std::move(settings)), fileSystem_(fileSystem)
    {
    }

    std::optional<MovieWriteError> open(const H264EncoderTuning &tuning);
    std::optional<MovieWriteError> append(const I420ImagePtr &image, std::int64_t timestampNs) override;
    MovieFinishOutcome finish() override;

  private:
    bool rewriteIfRoom();
    void stateWrittenLength();
    std::optional<MovieWriteError> openEncoder(const H264EncoderTuning &tuning);
    std::optional<MovieWriteError> sendToEncoder(AVFrame *frame);
    MovieWriteError muxError(int ffmpegError, const char *whatFailed) const;
    std::optional<MovieWriteError> fail(MovieWriteError error)
    {
        failure_ = error;
        return error;
    }

    MovieWriterSettings settings_;
    MovieFileSystem &fileSystem_;
    std::unique_ptr<MovieAvio> io_;
    std::unique_ptr<AVCodecContext, CodecContextDeleter> encoder_;
    std::unique_ptr<AVFormatContext, FormatContextDeleter> muxer_;
    std::unique_ptr<AVPacket, PacketDeleter> packet_{av_packet_alloc()};
    AVStream *stream_ = nullptr;
    std::optional<std::int64_t> firstTimestampNs_;
    std::int64_t lastPts_ = -1;
    std::int64_t nextKeyFramePts_ = 0;
    std::optional<MovieHeaderDuration> headerDuration_;
    std::int64_t fragmentsEnd_ = 0; // in stream time: where the complete fragments end
    std::int64_t packetsEnd_ = 0;   // in stream time: where the last packet written ends
    std::optional<MovieWriteError> failure_;
    bool finished_ = false;
};

MovieWriteError FfmpegMovieWriter::muxError(int ffmpegError, const char *whatFailed) const
{
    if (io_ && io_->lastError() != 0)
        return movieWriteErrorForErrno(io_->lastError(), whatFailed);
    return {MovieWriteFailure::WriteFailed,
            std::string(whatFailed) + " (" + ffmpegErrorText(ffmpegError) + ")"};
}

std::optional<MovieWriteError> FfmpegMovieWriter::openEncoder(const H264EncoderTuning &tuning)
{
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return MovieWriteError{MovieWriteFailure::EncoderUnavailable,
                               "no H.264 encoder (libx264) is available"};
    encoder_.reset(avcodec_alloc_context3(codec));
    AVCodecContext *c = encoder_.get();
    c->width = settings_.size.width;
    c->height = settings_.size.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->color_range = settings_.fullRangeColor ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_SMPTE170M;
    c->time_base = movieTimeBase;
    int nominalRate = std::max(1, int(std::lround(settings_.nominalFrameRate)));
    c->framerate = AVRational{nominalRate, 1};
    c->gop_size = 2 * nominalRate; // a ceiling; key frames are forced every second of media time
    c->bit_rate = settings_.averageBitRate;
    c->thread_count = tuning.threads;
    if (muxer_->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(c->priv_data, "preset", tuning.preset, 0);
    if (tuning.tune && *tuning.tune)
        av_opt_set(c->priv_data, "tune", tuning.tune, 0);
    if (tuning.x264Params && *tuning.x264Params)
        av_opt_set(c->priv_data, "x264-params", tuning.x264Params, 0);
    av_opt_set(c->priv_data, "profile", "high", 0);
    av_opt_set(c->priv_data, "forced-idr", "1", 0);
    int result = avcodec_open2(c, codec, nullptr);
    if (result < 0)
        return MovieWriteError{MovieWriteFailure::EncoderRefused,
                               "the H.264 encoder refused " + std::to_string(c->width) + " x " +
                                   std::to_string(c->height) + " (" + ffmpegErrorText(result) + ")"};
    return std::nullopt;
}

std::optional<MovieWriteError> FfmpegMovieWriter::open(const H264EncoderTuning &tuning)
{
    AVFormatContext *muxer = nullptr;
    avformat_alloc_output_context2(&muxer, nullptr, muxerName(settings_.container), nullptr);
    if (!muxer)
        return MovieWriteError{MovieWriteFailure::EncoderUnavailable, "the movie container is not available"};
    muxer_.reset(muxer);
    if (settings_.size.width < 2 || settings_.size.height < 2)
        return MovieWriteError{MovieWriteFailure::EncoderRefused, "the camera frame is too small to record"};
    if (auto error = openEncoder(tuning))
        return error;

    MovieFileOpenResult file = fileSystem_.create(settings_.path);
    if (!file.file)
        return movieWriteErrorForErrno(file.error, "the movie file cannot be created");
    io_ = std::make_unique<MovieAvio>(std::move(file.file));
    muxer->pb = io_->context();
    muxer->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_FLUSH_PACKETS;

    stream_ = avformat_new_stream(muxer, nullptr);
    avcodec_parameters_from_context(stream_->codecpar, encoder_.get());
    stream_->time_base = movieTimeBase;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "movflags", fragmentedMovieFlags, 0);
    int result = avformat_write_header(muxer, &options);
    av_dict_free(&options);
    if (result < 0) {
        MovieWriteError error = muxError(result, "the movie header cannot be written");
        io_->close();
        fileSystem_.remove(settings_.path); // nothing recorded yet: leave no file behind
        return error;
    }
    avio_flush(io_->context());
    headerDuration_ = MovieHeaderDuration::locate(io_->file());
    return std::nullopt;
}

void FfmpegMovieWriter::stateWrittenLength()
{
    if (!headerDuration_)
        return;
    // The muxer's buffer goes out first: the patch and the muxer must not overlap.
    avio_flush(io_->context());
    // A failure here loses nothing but the stated length: the media are in the fragments.
    headerDuration_->write(io_->file(), fragmentsEnd_ * stream_->time_base.num, stream_->time_base.den);
}

std::optional<MovieWriteError> FfmpegMovieWriter::sendToEncoder(AVFrame *frame)
{
    int result = avcodec_send_frame(encoder_.get(), frame);
    if (result < 0 && result != AVERROR_EOF)
        return MovieWriteError{MovieWriteFailure::EncoderRefused,
                               "the H.264 encoder failed (" + ffmpegErrorText(result) + ")"};
    for (;;) {
        result = avcodec_receive_packet(encoder_.get(), packet_.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return std::nullopt;
        if (result < 0)
            return MovieWriteError{MovieWriteFailure::EncoderRefused,
                                   "the H.264 encoder failed (" + ffmpegErrorText(result) + ")"};
        // The muxer needs a duration for the last frame of a fragment; the nominal frame time
        // is the best guess before the next frame arrives.
        if (packet_->duration <= 0)
            packet_->duration = movieTimeBase.den /
                                std::max(1, encoder_->framerate.num / std::max(1, encoder_->framerate.den));
        av_packet_rescale_ts(packet_.get(), encoder_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        bool keyFrame = packet_->flags & AV_PKT_FLAG_KEY;
        std::int64_t packetStart = packet_->pts;
        std::int64_t packetEnd = packet_->pts + packet_->duration;
        result = av_write_frame(muxer_.get(), packet_.get());
        av_packet_unref(packet_.get());
        if (result < 0)
            return muxError(result, "writing the movie failed");
        packetsEnd_ = std::max(packetsEnd_, packetEnd);
        // A key frame closes the previous fragment, which the muxer has just written out:
        // state the new length in the header and put both on the disk so that a power cut
        // keeps them. Started in the background: a failure loses nothing yet, and a real write
        // error shows on the next write.
        if (keyFrame) {
            fragmentsEnd_ = packetStart;
            stateWrittenLength();
            io_->file().syncSoon();
        }
    }
}

std::optional<MovieWriteError> FfmpegMovieWriter::append(const I420ImagePtr &image, std::int64_t timestampNs)
{
    if (failure_)
        return failure_;
    if (finished_)
        return MovieWriteError{MovieWriteFailure::WriteFailed, "the movie is already finished"};
    if (!image || image->width() < settings_.size.width || image->height() < settings_.size.height)
        return std::nullopt; // a frame of another size cannot go in; the caller fits it first
    if (!firstTimestampNs_)
        firstTimestampNs_ = timestampNs;
    std::int64_t pts = av_rescale(timestampNs - *firstTimestampNs_, movieTimeBase.den, 1'000'000'000);
    if (pts <= lastPts_)
        return std::nullopt; // no time has passed: not a new picture
    lastPts_ = pts;

    AVFrame *frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = settings_.size.width;
    frame->height = settings_.size.height;
    frame->color_range = encoder_->color_range;
    frame->pts = pts;
    // The encoder borrows the picture without copying it; the buffer reference keeps it alive
    // for as long as the encoder holds it.
    auto *owner = new I420ImagePtr(image);
    std::size_t totalSize =
        std::size_t(image->v() - image->y()) + std::size_t(image->strideUV()) * ((image->height() + 1) / 2);
    frame->buf[0] = av_buffer_create(const_cast<std::uint8_t *>(image->y()), totalSize, releaseSharedImage,
                                     owner, AV_BUFFER_FLAG_READONLY);
    frame->data[0] = const_cast<std::uint8_t *>(image->y());
    frame->data[1] = const_cast<std::uint8_t *>(image->u());
    frame->data[2] = const_cast<std::uint8_t *>(image->v());
    frame->linesize[0] = image->strideY();
    frame->linesize[1] = image->strideUV();
    frame->linesize[2] = image->strideUV();
    if (pts >= nextKeyFramePts_) {
        frame->pict_type = AV_PICTURE_TYPE_I;
        nextKeyFramePts_ = pts + keyFrameInterval;
    }
    auto error = sendToEncoder(frame);
    av_frame_free(&frame);
    if (error)
        return fail(*error);
    return std::nullopt;
}

bool FfmpegMovieWriter::rewriteIfRoom()
{
    MovieFile &file = io_->file();
    const std::int64_t size = file.seek(0, SEEK_END);
    std::string folder = std::filesystem::path(settings_.path).parent_path().string();
    const std::optional<std::int64_t> available = fileSystem_.availableBytes(folder.empty() ? "." : folder);
    if (size < 0 || (available && *available - plainMovieCopyHeadroomBytes < size))
        return false;
    return !rewriteAsPlainMovie(file, settings_.path, settings_.container, fileSystem_);
}

MovieFinishOutcome FfmpegMovieWriter::finish()
{
    if (finished_)
        return {failure_};
    finished_ = true;
    if (failure_) {
        io_->close();
        return {failure_};
    }
    if (auto error = sendToEncoder(nullptr))
        return {fail(*error)};
    int result = av_write_trailer(muxer_.get());
    if (result < 0)
        return {fail(muxError(result, "the movie cannot be completed"))};
    fragmentsEnd_ = packetsEnd_;
    stateWrittenLength();
    // The fragmented movie, complete and playable, is on the disk before anything else happens.
    int syncError = io_->lastError() != 0 ? io_->lastError() : io_->file().sync();
    if (syncError != 0) {
        io_->close();
        return {fail(movieWriteErrorForErrno(syncError, "the movie cannot be completed"))};
    }
    // The rewrite only makes it an ordinary, indexed movie. Without room for the copy, or if
    // the copy fails, the fragmented movie stays and nothing is lost.
    MovieFinishOutcome outcome;
    outcome.keptFragmented = !rewriteIfRoom();
    int closeError = io_->close();
    if (closeError != 0 && outcome.keptFragmented)
        return {fail(movieWriteErrorForErrno(closeError, "the movie cannot be completed"))};
    return outcome;
}

} // namespace

MovieWriterOpenResult openFfmpegMovieWriter(const MovieWriterSettings &settings, MovieFileSystem &fileSystem,
                                            const H264EncoderTuning &tuning)
{
    // The encoder's statistics and the muxer's notes are of no use to anyone: nothing is logged.
    static std::once_flag quietLogs;
    std::call_once(quietLogs, [] { av_log_set_level(AV_LOG_ERROR); });
    auto writer = std::make_unique<FfmpegMovieWriter>(settings, fileSystem);
    if (auto error = writer->open(tuning))
        return {nullptr, *error};
    return {std::move(writer), {}};
}

MovieWriterFactory ffmpegMovieWriterFactory(std::shared_ptr<MovieFileSystem> fileSystem,
                                            H264EncoderTuning tuning)
{
    return [fileSystem = std::move(fileSystem), tuning](const MovieWriterSettings &settings) {
        return openFfmpegMovieWriter(settings, *fileSystem, tuning);
    };
}

} // namespace tarnel
