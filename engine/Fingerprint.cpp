/*
 * Turns a picture file into a fingerprint record and keeps records by path so that an unchanged
 * file is read once. BuildEntry tries the decoder routes through BuildFingerprint first, then the
 * shell thumbnail cache, and stamps the record with the file's size and last-write time. Both
 * routes end in ComputeSignature, which turns a 64 x 64 bitmap into grey values, the two turned
 * copies, brightness and aspect. FingerprintCache answers from its map when size and time match,
 * asks the attached store on a miss, and sends newly built records to both. GetOrBuildEntry joins
 * the two: the cache first, a build only on a miss.
 */
#include "engine/Fingerprint.h"

#include <new>

#include "engine/FingerprintStore.h"
#include "engine/NumberTexts.h"
#include "platform/AreaReduction.h"

namespace engine {
namespace {

// The single-precision numbers nearest 0.3, 0.59 and 0.11. They add up to a
// little less than 1, so white (255, 255, 255) gives 254.
constexpr long double kRedWeight = 0.3f;
constexpr long double kGreenWeight = 0.59f;
constexpr long double kBlueWeight = 0.11f;

// The input has four bytes per signature pixel (blue, green, red, alpha), so a bitmap of any other
// byte count is refused.
constexpr int kBitmapBytes = kSignatureBytes * 4;

// Decoders hand over at least twice the signature's size, so that every
// signature pixel averages several source pixels.
constexpr int kReadSide = 2 * kSignatureSide;

// Checked before any decoding, so a picture with too few pixels costs only the opening of its
// file.
bool HasEnoughPixels(int64_t width, int64_t height) { return width * height >= minPixels; }

// The reducer's picture as the entry's signatures, from the given source.
bool Signed(const platform::AreaReducer& reducer, const std::wstring& path,
            FingerprintSource source, ImageEntry& entry) {
  // An empty result means the read fed the reducer nothing usable; the entry's signatures are then
  // not touched.
  const auto reduced = reducer.Result();
  if (!reduced) return false;
  entry.SetPath(path);
  if (!ComputeSignature(*reduced, entry)) return false;
  // The source is recorded only after the signatures succeed, so a failed read leaves no source
  // behind.
  entry.source = static_cast<int32_t>(source);
  return true;
}

}  // namespace

void FillTurnedSignatures(ImageEntry& entry) {
  for (int r = 0; r < kSignatureSide; ++r) {
    for (int c = 0; c < kSignatureSide; ++c) {
      const uint8_t value = entry.signature[kSignatureSide * r + c];
      // A quarter turn: the value at row r, column c goes to row c, column 63 - r, so the top-left
      // pixel ends top right.
      entry.signatureQuarter[kSignatureSide * c + (kSignatureSide - 1 - r)] = value;
      // Rows are reversed and columns kept: the top-left pixel ends bottom left.
      entry.signatureMirror[kSignatureSide * (kSignatureSide - 1 - r) + c] = value;
    }
  }
}

bool ComputeSignature(const platform::Bitmap32& bitmap, ImageEntry& entry) {
  if (bitmap.width != kSignatureSide || bitmap.height != kSignatureSide ||
      bitmap.bits.size() != static_cast<size_t>(kBitmapBytes))
    return false;

  int32_t sum = 0;
  const uint8_t* pixel = bitmap.bits.data();
  for (int i = 0; i < kSignatureBytes; ++i, pixel += 4) {
    const int b = pixel[0], g = pixel[1], r = pixel[2], a = pixel[3];
    // Red and green are summed first and blue added after in extended precision; the sum is then
    // truncated, so another order or precision could move a pixel across a whole number and change
    // its grey.
    long double weighted = r * kRedWeight + g * kGreenWeight;
    weighted += b * kBlueWeight;
    int grey = static_cast<int>(weighted);
    // Opaque pixels keep their grey: with A = 255, (100 - 256) & 0xFF is 100. With A = 0 a grey of
    // 100 becomes 99, and 0 wraps to 255.
    if (entry.hasAlpha) grey = (grey - a - 1) & 0xFF;
    entry.signature[i] = static_cast<uint8_t>(grey);
    sum += grey;
  }

  FillTurnedSignatures(entry);
  entry.aspect = static_cast<float>(static_cast<double>(entry.width) / entry.height);
  // All 4096 greys at 128 give a sum of 524288, then 128, then 50. A sum of 0 leaves brightness as
  // the entry held it.
  if (sum != 0) entry.brightness = (sum / kSignatureBytes) * 100 / 256;
  return true;
}

bool BuildFingerprint(PictureServices& services, const std::wstring& path, SignatureRule rule,
                      ImageEntry& entry) {
  std::unique_ptr<PictureFile> file = services.Open(path);
  if (!file) return false;
  const platform::ImageType type = file->Type();
  // Only bitmaps and metafiles go on; anything else is left to the shell-cache fallback in
  // BuildEntry.
  if (type != platform::ImageType::Bitmap && type != platform::ImageType::Metafile) return false;

  entry.thumbDataSize = static_cast<int32_t>(file->ThumbnailDataSize());
  entry.width = file->Width();
  entry.height = file->Height();
  // hasAlpha is only ever set here, never cleared; ComputeSignature reads it, so it must be set
  // before any route runs.
  if (file->HasAlpha()) entry.hasAlpha = 1;
  if (!HasEnoughPixels(entry.width, entry.height)) return false;

  // When the extractor gives nothing or a bitmap ComputeSignature refuses, the decoder routes
  // below still run.
  if (rule == SignatureRule::ShellFirst) {
    // The extractor keeps the aspect; the reduction stretches what it gives.
    if (auto thumb = services.ShellExtract(path, kReadSide, kReadSide, platform::kExtractAspect)) {
      entry.SetPath(path);
      if (ComputeSignature(platform::ReduceByArea(thumb->View(), kSignatureSide, kSignatureSide),
                           entry)) {
        entry.source = static_cast<int32_t>(FingerprintSource::ShellExtractor);
        return true;
      }
    }
  }

  // The decoder's thumbnail is the embedded one where the file has it, and
  // otherwise the picture itself, reduced.
  const FingerprintSource source = rule == SignatureRule::FullImage
                                       ? FingerprintSource::FullImage
                                       : FingerprintSource::DecoderThumbnail;
  // Any rule other than FullImage tries the decoder's thumbnail first and falls back to the scaled
  // full read, still labelled DecoderThumbnail.
  if (source == FingerprintSource::DecoderThumbnail) {
    platform::AreaReducer reducer(kSignatureSide, kSignatureSide);
    if (file->ReadThumbnail(reducer) && Signed(reducer, path, source, entry)) return true;
  }
  // A fresh reducer, so nothing fed in by a failed thumbnail read mixes into the full picture.
  platform::AreaReducer reducer(kSignatureSide, kSignatureSide);
  return file->ReadScaled(kReadSide, kReadSide, reducer) && Signed(reducer, path, source, entry);
}

bool BuildFingerprintFromShellCache(PictureServices& services, const std::wstring& path,
                                    ImageEntry& entry) {
  // The thumbnail is asked for at signature size, so no reduction is needed before
  // ComputeSignature.
  auto thumb = services.ShellSquareThumbnail(path, kSignatureSide);
  if (!thumb) return false;
  entry.SetPath(path);
  // Without a size from the shell, width and height stay as the entry held them.
  if (auto size = services.ShellImageSize(path)) {
    entry.width = size->first;
    entry.height = size->second;
  }
  // Cleared so the alpha adjustment never applies to a shell thumbnail.
  entry.hasAlpha = 0;
  if (!ComputeSignature(*thumb, entry)) return false;
  entry.thumbDataSize = 3;
  entry.source = static_cast<int32_t>(FingerprintSource::ShellCache);
  // The pixel check comes last because the size is known only from the shell; a false here makes
  // BuildEntry give nothing.
  return HasEnoughPixels(entry.width, entry.height);
}

bool IsImageFile(PictureServices& services, const std::wstring& path) {
  if (std::unique_ptr<PictureFile> file = services.Open(path)) {
    const platform::ImageType type = file->Type();
    if (type == platform::ImageType::Bitmap || type == platform::ImageType::Metafile) return true;
  }
  return services.ShellIsAtLeast(path, 128);
}

EntryRef FingerprintCache::Lookup(const std::wstring& path, const platform::DirEntry& found) const {
  auto it = entries_.find(path);
  if (it == entries_.end()) return nullptr;
  const ImageEntry& cached = *it->second;
  // A file whose size or last-write time changed misses, and its old record stays in the map until
  // Store or Keep replaces it.
  if (cached.fileSize != found.fileSize || cached.lastWrite != found.lastWriteTime) return nullptr;
  return it->second;
}

void FingerprintCache::Store(const std::wstring& path, EntryRef entry) {
  entries_[path] = std::move(entry);
}

EntryRef FingerprintCache::Obtain(const std::wstring& path, const platform::DirEntry& found,
                                  SignatureRule rule) {
  if (EntryRef cached = Lookup(path, found)) return cached;
  if (!store_) return nullptr;
  EntryRef stored = store_->Lookup(path, found, rule);
  // A store hit enters the map, so later lookups of the path share this same record.
  if (stored) entries_[path] = stored;
  return stored;
}

void FingerprintCache::Keep(const std::wstring& path, EntryRef entry, SignatureRule rule) {
  if (store_) store_->Add(*entry, rule);
  entries_[path] = std::move(entry);
}

void FingerprintCache::FlushStore() {
  if (store_) store_->Flush(true);
}

const ImageEntry* FingerprintCache::Find(const std::wstring& path) const {
  auto it = entries_.find(path);
  // The raw pointer stays valid only while the map or some EntryRef still holds the record.
  return it == entries_.end() ? nullptr : it->second.get();
}

EntryRef BuildEntry(PictureServices& services, SignatureRule rule, const std::wstring& path,
                    const platform::DirEntry& found) {
  if (!FitsPathField(path)) return nullptr;
  auto entry = std::make_shared<ImageEntry>(EmptyEntry());
  // A picture too large for the memory left (a 32-bit process runs out
  // first) is left out like any picture that cannot be read.
  try {
    if (!BuildFingerprint(services, path, rule, *entry)) {
      *entry = EmptyEntry();
      if (!BuildFingerprintFromShellCache(services, path, *entry)) return nullptr;
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // The size and time stamped here are what FingerprintCache::Lookup compares against on the next
  // run.
  entry->fileSize = found.fileSize;
  entry->lastWrite = found.lastWriteTime;
  return entry;
}

EntryRef GetOrBuildEntry(FingerprintCache& cache, PictureServices& services, SignatureRule rule,
                         const std::wstring& path, const platform::DirEntry& found) {
  if (EntryRef cached = cache.Obtain(path, found, rule)) return cached;
  EntryRef built = BuildEntry(services, rule, path, found);
  // Only successful builds are cached, so a file without a fingerprint is tried again on every
  // call.
  if (built) cache.Keep(path, built, rule);
  return built;
}

bool GetOrBuildEntry(FingerprintCache& cache, PictureServices& services, SignatureRule rule,
                     const std::wstring& path, const platform::DirEntry& found, ImageEntry& entry) {
  EntryRef ref = GetOrBuildEntry(cache, services, rule, path, found);
  if (!ref) return false;
  entry = *ref;
  return true;
}

std::wstring CacheStatusText(const FingerprintCache& cache) {
  return L"Cache: " + std::to_wstring(cache.size()) + L" " +
         SizeText(static_cast<uint64_t>(cache.size()) * sizeof(ImageEntry));
}

}  // namespace engine
