// Saved screen areas, last in first out, in the heap or in expanded memory.
//
// Heap: an area larger than one band (64 KB, the largest heap block) takes
// consecutive records, the first with bandRows 0 and the rest with -1.
// Expanded memory: one record and one handle per area; band b lives in
// logical pages 4(b-1)..4(b-1)+3, mapped at the page frame to be copied.
// Fallback store: areas of KeepArea that found no room, one after the other
// in a fixed buffer; they come and go last in first out like the rest.
#include "ui/area_stack.h"

#include <algorithm>

#include "devices/ems.h"
#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "ui/toolkit_graphics.h"

namespace ui {

// Keeps rectangles of the screen on a stack so that whatever is drawn over them can be taken off
// again in reverse order. SaveArea picks expanded memory or the heap through SaveAt, KeepArea adds
// a fixed buffer when that fails, and RestoreArea puts the newest area back and releases its
// storage. All of them share areaStack: index is the next record to use, counts from 1, and moves
// only when a save has left a record or a restore takes one off. Saves and restores must therefore
// pair up, and a caller has to look at the status to know whether a record was pushed.
AreaStack areaStack;

namespace {

constexpr uint32_t kPageBytes = 16384;

uint8_t fallbackStore[kFallbackBytes];

void NoMemoryBeeps() {
    Beep(500, 250);
    machine::Delay(75);
    Beep(500, 250);
}

// Clamped to 1..65536, so the limit stays within one band and the row calculation in SaveAt never
// starts from zero.
uint32_t BandLimit() { return std::min<uint32_t>(std::max<uint32_t>(areaStack.bandLimit, 1), 65536); }

// Bytes GetImage writes for r: the library's own figure while it fits 16 bits.
uint32_t ImageBytes(const Rect& r, uint32_t header) {
    uint32_t size = graph::ImageSize(r.x1, r.y1, r.x2, r.y2);
    // A size of 0 means the figure does not fit 16 bits, so it is worked out below in 32 bits as
    // header plus one byte per pixel.
    if (size != 0) return size;
    return header + static_cast<uint32_t>(r.x2 - r.x1 + 1) * static_cast<uint32_t>(r.y2 - r.y1 + 1);
}

// Frees the heap bands in records from..to and marks them free.
void DropHeapBands(int from, int to) {
    for (int i = from; i <= to; ++i) {
        AreaRecord& rec = areaStack.records[i];
        // Only heap blocks may go to FreeMem: an EMS record's image is the shared page frame, and
        // a fallback record's points into fallbackStore.
        if (rec.image && !rec.inEms && !rec.inFallback) machine::FreeMem(rec.image, rec.size);
        rec = AreaRecord{};
    }
}

// Index 5, rowSize 646 and 250 rows from y 0 give rowsPerBand 100: records 5, 6 and 7 hold rows
// 0..100, 101..201 and 202..249, with bandRows 0, -1, -1. The index moves only on success, so a
// failure gives back the bands taken so far and leaves the stack as it was.
void SaveToHeap(const Rect& r, uint32_t rowSize, uint32_t header, int32_t rowsPerBand,
                int16_t& status) {
    const int start = areaStack.index;
    uint32_t total = rowSize * static_cast<uint32_t>(r.y2 - r.y1 + 1);
    Rect band = r;
    int i = start;
    for (;;) {
        // The total is for the whole area and does not shrink, so an area that needs splitting is
        // cut on each pass, while a small one keeps y2 at the bottom and ends after one band.
        if (total > BandLimit())
            band.y2 = machine::Wrap16(std::min<int32_t>(band.y1 + rowsPerBand, r.y2));
        uint32_t bytes = ImageBytes(band, header);
        if (machine::MaxAvail() < bytes) {
            // When the very first band fails, i - 1 lies below start and nothing is dropped.
            DropHeapBands(start, i - 1);
            status = kAreaNoMemory;
            NoMemoryBeeps();
            return;
        }
        void* block = machine::GetMem(bytes);
        graph::GetImage(band.x1, band.y1, band.x2, band.y2, block);
        AreaRecord& rec = areaStack.records[i];
        rec = AreaRecord{};
        rec.image = block;
        rec.size = bytes;
        rec.rect = band;
        rec.free = false;
        rec.bandRows = i == start ? 0 : -1;
        if (band.y2 >= r.y2) break;
        band.y1 = machine::Wrap16(band.y2 + 1);
        ++i;
        // Continuation bands need free records directly above the first, because RestoreAt finds
        // them by walking down one index at a time.
        if (i > kAreaRecords || !areaStack.records[i].free) {
            DropHeapBands(start, i - 1);
            status = kAreaSlotInUse;
            return;
        }
    }
    // Left on the last band's record; SaveArea then steps past it.
    areaStack.index = machine::Wrap16(i);
}

void SaveToEms(const Rect& r, uint32_t rowSize, uint32_t header, int32_t rowsPerBand,
               int16_t& status) {
    const int32_t height = r.y2 - r.y1 + 1;
    const int32_t bandHeight = rowsPerBand + 1;
    // Rounded up. With 250 rows and 101 to a band this is (250 + 100) / 101 = 3 bands, the last
    // with 48 rows; at 640 pixels a row that needs 2 pages, so pages is 4 * 2 + 2 = 10.
    const int32_t bands = (height + bandHeight - 1) / bandHeight;
    const uint32_t width = static_cast<uint32_t>(r.x2 - r.x1 + 1);
    const uint32_t lastBytes = header + width * static_cast<uint32_t>(height - (bands - 1) * bandHeight);
    // Exactly the pages the bands take: full bands use four, the last what it needs.
    const uint32_t pages = 4u * static_cast<uint32_t>(bands - 1) + (lastBytes + kPageBytes - 1) / kPageBytes;

    uint16_t totalPages = 0, freePages = 0;
    devices::EmsPageCounts(totalPages, freePages);
    // The record keeps the page count in 8 bits, hence the bound of 255.
    if (devices::EmsFailed() || pages > freePages || pages > 255) {
        status = kAreaNoMemory;
        NoMemoryBeeps();
        return;
    }
    uint16_t handle = 0;
    devices::EmsAllocate(static_cast<uint16_t>(pages), handle);
    if (devices::EmsFailed()) {
        status = kAreaNoMemory;
        return;
    }
    uint8_t* frame = machine::Segment(devices::EmsFrame);
    Rect band = r;
    for (int32_t b = 1;; ++b) {
        band.y2 = machine::Wrap16(std::min<int32_t>(band.y1 + rowsPerBand, r.y2));
        uint32_t bytes = ImageBytes(band, header);
        uint32_t bandPages = (bytes + kPageBytes - 1) / kPageBytes;
        for (uint32_t j = 0; j < bandPages; ++j) {
            // Each band is mapped over the previous one at the same frame, so the pages must be in
            // place before GetImage writes there.
            devices::EmsMap(static_cast<uint8_t>(j), static_cast<uint16_t>(4 * (b - 1) + j), handle);
            if (devices::EmsFailed()) {
                devices::EmsRelease(handle);  // the area is given up: keep no handle
                status = kAreaNoMemory;
                return;
            }
        }
        graph::GetImage(band.x1, band.y1, band.x2, band.y2, frame);
        if (band.y2 >= r.y2) break;
        band.y1 = machine::Wrap16(band.y2 + 1);
    }
    // Filled in only after the last band is copied, so the failures above leave the record free.
    AreaRecord& rec = areaStack.records[areaStack.index];
    rec = AreaRecord{};
    rec.image = frame;
    rec.size = rowSize * static_cast<uint32_t>(height);
    rec.rect = r;
    rec.bandRows = machine::Wrap16(rowsPerBand);
    rec.emsHandle = handle;
    rec.emsPages = static_cast<uint8_t>(pages);
    rec.inEms = true;
    rec.free = false;
}

void SaveAt(const Rect& rect, int16_t& status) {
    status = kAreaOk;
    AreaRecord& first = areaStack.records[areaStack.index];
    if (!first.free) {
        status = kAreaSlotInUse;
        return;
    }
    // Only what is on the screen is kept; an area with nothing on it is an
    // empty record, so that saves and restores still pair up.
    const Rect r = ScreenPart(rect);
    if (r.x2 < r.x1 || r.y2 < r.y1) {
        first = AreaRecord{};
        first.rect = r;
        first.free = false;
        return;
    }
    uint32_t rowSize = graph::ImageSize(r.x1, r.y1, r.x2, r.y1);
    uint32_t width = static_cast<uint32_t>(r.x2 - r.x1 + 1);
    // What one row costs beyond its pixels is the image header.
    uint32_t header = rowSize > width ? rowSize - width : 0;
    if (rowSize == 0) rowSize = width + header;
    // The distance from a band's first row to its last, one less than its row count: 65536 / 646 =
    // 101 rows gives 100. Since rowSize counts a header for every row, a band of several rows
    // stays within the limit. A row larger than the limit gives 0, one row per band.
    int32_t rowsPerBand = std::max<int32_t>(static_cast<int32_t>(BandLimit() / rowSize) - 1, 0);
    if (areaStack.emsInUse && devices::EmsPresent)
        SaveToEms(r, rowSize, header, rowsPerBand, status);
    else
        SaveToHeap(r, rowSize, header, rowsPerBand, status);
}

void RestoreFromEms(AreaRecord& rec, int16_t& status) {
    // The band count is recovered from the pages alone: 10 pages give (10 + 3) / 4 = 3 bands, and
    // the last uses frame pages 0..(10 - 1) % 4, that is 0 and 1. This holds because SaveToEms
    // gives each band but the last exactly four pages.
    const int bands = (rec.emsPages + 3) / 4;
    uint8_t* frame = machine::Segment(devices::EmsFrame);
    Rect band = rec.rect;
    for (int b = 1; b <= bands; ++b) {
        int last = b == bands ? (rec.emsPages - 1) % 4 : 3;
        for (int j = 0; j <= last; ++j) {
            devices::EmsMap(static_cast<uint8_t>(j), static_cast<uint16_t>(4 * (b - 1) + j), rec.emsHandle);
            if (devices::EmsFailed()) {
                // The record is given up along with its handle, so the stack stays usable, but
                // bands already drawn remain on the screen.
                devices::EmsRelease(rec.emsHandle);
                rec = AreaRecord{};
                status = kAreaNoMemory;
                return;
            }
        }
        band.y2 = machine::Wrap16(std::min<int32_t>(band.y1 + rec.bandRows, rec.rect.y2));
        graph::PutImage(band.x1, band.y1, frame, areaStack.restoreMode);
        band.y1 = machine::Wrap16(band.y2 + 1);
    }
    // Clearing the record wipes the handle, so it is copied out first.
    uint16_t handle = rec.emsHandle;
    rec = AreaRecord{};
    devices::EmsRelease(handle);
    if (devices::EmsFailed()) status = kAreaNoMemory;
}

// Expects the index on the area's last record. Heap bands go back from the bottom one up, ending
// at the record with bandRows 0, where the index stays as the next free slot.
void RestoreAt(int16_t& status) {
    status = kAreaOk;
    AreaRecord& top = areaStack.records[areaStack.index];
    if (top.inEms) {
        RestoreFromEms(top, status);
        return;
    }
    for (;;) {
        AreaRecord& rec = areaStack.records[areaStack.index];
        if (rec.image) {
            graph::PutImage(rec.rect.x1, rec.rect.y1, rec.image, areaStack.restoreMode);
            if (!rec.inFallback) machine::FreeMem(rec.image, rec.size);
        }
        // Read before the record is cleared, since it decides whether more bands lie below.
        int16_t bandRows = rec.bandRows;
        rec = AreaRecord{};
        if (bandRows == 0) return;
        --areaStack.index;
        // A chain that runs out without a first band stops here, with the index back at the bottom
        // of the stack.
        if (areaStack.index < 1) {
            areaStack.index = 1;
            status = kAreaBandsBelow;
            return;
        }
    }
}

// First free byte of the fallback store: past the newest area kept there.
uint32_t FallbackTop() {
    uint32_t top = 0;
    // Space in the store is freed just by clearing its record. Kept areas of 1000 and 500 bytes
    // give 1500; once the newer is restored, the next scan gives 1000.
    for (int i = 1; i < areaStack.index && i <= kAreaRecords; ++i) {
        const AreaRecord& rec = areaStack.records[i];
        if (!rec.free && rec.inFallback)
            top = std::max<uint32_t>(top, static_cast<uint32_t>(static_cast<uint8_t*>(rec.image) - fallbackStore) + rec.size);
    }
    return top;
}

// The area in the fallback store, or an empty record when it has no room.
void SaveToFallback(const Rect& rect) {
    AreaRecord& rec = areaStack.records[areaStack.index];
    rec = AreaRecord{};
    rec.free = false;
    const Rect r = ScreenPart(rect);
    rec.rect = r;
    if (r.x2 < r.x1 || r.y2 < r.y1) return;
    const uint32_t bytes = graph::ImageSize(r.x1, r.y1, r.x2, r.y2);  // a screen's worth fits 16 bits
    const uint32_t top = FallbackTop();
    // The subtraction cannot wrap, as this same test kept each earlier area inside the store.
    if (bytes == 0 || bytes > kFallbackBytes - top) return;
    rec.image = fallbackStore + top;
    rec.size = bytes;
    rec.inFallback = true;
    graph::GetImage(r.x1, r.y1, r.x2, r.y2, rec.image);
}

}  // namespace

// Clears the records without releasing what they hold, so it belongs before the first save or
// after all areas are closed.
void InitAreaStack() {
    for (auto& rec : areaStack.records) rec = AreaRecord{};
    areaStack.index = 1;
    areaStack.restoreMode = 0;
    areaStack.emsInUse = false;
    areaStack.emsHandlesAtStart = 0;
    areaStack.status = 0;
    areaStack.bandLimit = 65536;
}

void SaveArea(const Rect& rect, int16_t& status) {
    // An area never starts in the last record, but a continuation band may take it; the index then
    // ends one past kAreaRecords, which is why the scans over the records check both bounds.
    if (areaStack.index >= kAreaRecords) {
        status = kAreaStackLimit;
        return;
    }
    uint16_t colour = graph::GetColor();
    {
        // The pointer is off the screen while the pixels are read, or it would become part of the
        // saved picture.
        devices::PointerHidden hidden;
        SaveAt(rect, status);
    }
    // The colour returns to what it was, but the write mode ends as CopyPut whatever it was
    // before.
    graph::SetWriteMode(graph::CopyPut);
    graph::SetColor(colour);
    if (status == kAreaOk) ++areaStack.index;
}

// On a stack limit, or when the slot is occupied, nothing is pushed and the caller has nothing to
// restore.
void KeepArea(const Rect& rect, int16_t& status) {
    SaveArea(rect, status);
    if (status != kAreaNoMemory && status != kAreaSlotInUse) return;
    if (!areaStack.records[areaStack.index].free) return;  // someone else's record: leave it
    uint16_t colour = graph::GetColor();
    {
        devices::PointerHidden hidden;
        SaveToFallback(rect);
    }
    graph::SetWriteMode(graph::CopyPut);
    graph::SetColor(colour);
    status = areaStack.records[areaStack.index].inFallback ? kAreaOk : status;
    // Advances even when the store had no room: the empty record keeps the later restore paired
    // with this call, while status still reports the failure.
    ++areaStack.index;
}

void RestoreArea(int16_t& status) {
    if (areaStack.index <= 1) {
        status = kAreaStackLimit;
        return;
    }
    --areaStack.index;
    uint16_t colour = graph::GetColor();
    {
        devices::PointerHidden hidden;
        graph::SetWriteMode(areaStack.restoreMode);
        RestoreAt(status);
        // Also kept here because CloseAllAreas and RestoreAreasDownTo discard their own status.
        areaStack.status = status;
    }
    graph::SetWriteMode(graph::CopyPut);
    graph::SetColor(colour);
}

void CloseTopArea(int16_t& status) {
    uint16_t colour = graph::GetColor();
    int16_t mode = areaStack.restoreMode;
    // Forces a plain copy for this one restore, whatever mode is set, and puts the caller's mode
    // back afterwards.
    areaStack.restoreMode = graph::CopyPut;
    RestoreArea(status);
    areaStack.restoreMode = mode;
    graph::SetColor(colour);
}

void CloseAllAreas() {
    uint16_t colour = graph::GetColor();
    int16_t status = 0;
    while (areaStack.index > 1) RestoreArea(status);
    graph::SetColor(colour);
}

void RestoreAreasDownTo(int count) {
    int16_t status = 0;
    while (AreaCount() > count) RestoreArea(status);
}

int AreaCount() {
    int count = 0;
    for (int i = 1; i < areaStack.index && i <= kAreaRecords; ++i) {
        const AreaRecord& rec = areaStack.records[i];
        // Counts areas, not records: continuation bands hold -1 and are skipped, while an EMS
        // record keeps its rows per band in bandRows and so needs its own test.
        if (!rec.free && (rec.inEms || rec.bandRows == 0)) ++count;
    }
    return count;
}

}  // namespace ui
