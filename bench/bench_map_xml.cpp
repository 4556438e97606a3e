// Content.xml on generated maps of 1,000, 10,000 and 50,000 nodes (a
// title on every node, a body text and notes on every tenth): the time of
// WriteMapContent and of ReadMapContent (file to nodes on the canvas, no
// auto-save) per node, the heap that each holds above the map at its peak,
// and the bytes per node of the file and of the loaded map. Both should
// grow linearly and stream: the peak above the map stays small whatever
// the map's size. The heap is counted by this program's operator new.
// The read also of BuildStacked's pile (10,000 to 200,000 nodes, the
// launch's 200,000-node map) and BuildVaried's map (10,000 nodes); and the
// write of the pile as read (BM_WriteReadStacked: the copy the launch
// writes after its repaired read, less the map's first layout).
//
// The read's parsing side (file bytes to the element handed to a node's
// reader), December. Callgrind, ReadMapContent of 1,000 nodes: 141.0 M
// instructions a read before, 131.4 M after (-6.8 %): chunks of file bytes
// grow without being zeroed, decoded text is appended instead of written
// over a zeroed stretch (these two zeroed about 70 MB a 10,000-node read,
// which callgrind counts byte by byte, so the time saved is smaller), a
// chunk's bytes are searched for brackets before decoding instead of its
// wider decoded text, a text value goes into the recycled tag's own string,
// and text boxes look up "Text" and "RSpriteTextFormat" by names made once.
// A read in a running process makes no page faults of its own: the
// allocator keeps the pages of the read before (18,709 faults for a run of
// one repetition, 18,702 for six). BM_ReadContent/10000, interleaved pairs
// of five repetitions at loads of 14 to 45: before and after medians within
// the machine's noise (before 175-295 ms, after 171-307 ms). Parsing is
// about 30 % of the read's time (perf), building the nodes the rest.
// Parsing on a second thread ahead of the node maker was built and measured,
// and not kept. Trees parsed in another core's cache cost the node maker
// what parsing saved it (its CPU time stayed 160-170 ms); fetching the next
// tree into its cache ahead won back about 25 ms; but on this shared
// machine (loads 6 to 20) the parsing thread, preempted inside an element,
// held the node maker up for about a millisecond at a time, 40 to 300 times
// a read: 178 to 324 ms against 162 to 266 ms in one thread, pair by pair,
// also with both at a raised priority.
//
// The write (WriteMapContent), December. Callgrind: 39.7 M instructions a
// write of 1,000 nodes before, 33.1 M after; 392 M and 326 M at 10,000
// (-17 %). The stream writer keeps the names of its elements and attribute
// lists side by side in one text and compares a name in two or three
// overlapping 16-byte blocks; it escapes plain ASCII eight units at a time
// (checked against the escape set when the writer is made); each place
// keeps two guesses of the element that comes there, so places where two
// kinds take turns (after a wrapper a line or the colour schema; a text
// format's first run map) no longer miss into the hash; an attribute's
// opening carries the quote that closes the value before it and goes in
// one 32-byte copy; the setters' growth paths are out of line. The walk
// copies only the canvas's nodes: each line on the canvas cost a look-up
// among the live controls, about 9 % of the write's time (perf, 10,000
// nodes), and the lock goes back once per 100 nodes. The identities
// answer the last four nodes asked for before their table. The bytes are
// those of before (the 1,000, 10,000 and 50,000-node files compared).
// Most of the time is reading the map, whose objects lie far outside the
// caches (perf: the live-control look-ups of the controls' common
// attributes, their extras, node fields), so the instructions saved moved
// the CPU time less; the walk now asks for the next node's object while
// it writes one (a prefetch, never a read), which took about 3 to 10 ms
// of CPU time off a 10,000-node write. Left: the kernel's copy into the
// page cache (about 12 %); in instructions the text formats' run maps
// (RSpriteTextFormat::WriteXml, 18 % with what it calls). The file system
// here (ext4 without a journal, mounted with discard) freed the replaced
// 23 MB file inside the rename, waiting for its discards: 17 to 21 ms of
// every 10,000-node write at loads 20 to 40 (perf trace). The sink now
// holds a replaced file of a megabyte or more across the commit and lets
// it go on a short thread: the rename takes 0.06 ms; the freeing, outside
// the timed write, meets the next write here (its page writes took about
// 5 ms more a write, back to back). Writing full blocks on a thread of the
// sink's own was built and not kept: at loads 20 to 40, interleaved, it
// was 7 to 10 ms slower a 10,000-node write (why was not found; handing
// over to a preempted thread is the likely cost). Interleaved with the
// code before, 10,000 nodes, wall medians (minima), thread CPU medians:
// load 21.5, 30 repetitions each: 85.0 ms (65.8) before, 59.0 (49.4)
// after, CPU 64.3 and 52.5 ms; load 23.5, 15 each: 96.3 (75.9) and 89.7
// (78.5), CPU 56.8 and 51.5; load 28.8, 40 each: 95.0 (76.6) and 93.0
// (63.9), CPU 57.6 and 54.3. 50,000 nodes at load 23.5: 445 and 340 ms
// (8.9 and 6.8 us a node; 1,000 nodes 23 and 17 us). The heap above the
// map is unchanged (1.4 MB at 10,000 nodes, 3.6 MB at 50,000);
// BM_ReadContent/10000 is unchanged (medians 163 and 170 ms, CPU 149 and
// 150 ms, load 42).
//
// The read again, December (callgrind, ReadMapContent of 1,000 nodes,
// instructions a read): 156.0 M before, 131.6 M after (-15.6 %), from
// - attribute look-ups of absent names (74 thousand of 201 thousand look-ups
//   a read, about 180 instructions each through the neighbours' check): a
//   map keeps two bits of 128 for each name, from its length and its first
//   and last four units, and a name without both bits is absent at once;
//   a recycled block that kept its names keeps its bits too. 149.6 M; with
//   child searches by view (no string made for a literal of 8 units or
//   more) and a text format's single run set in place (no lists): 144.9 M.
// - each start tag scanned once: an element looked at the whole next token
//   to see whether it was its end tag, then the child read it again; the
//   unit after the '<' tells it. 140.4 M.
// - recycled attribute blocks by element name instead of by place: in a
//   map the places shift at every node with another number of lines or
//   wrappers, and a shifted block was renamed, sorted and indexed anew
//   (a third of the blocks). End tags compared a word at a time. 135.6 M.
// - a block whose names the reader accepted matches each name where it
//   stands ("name=") instead of searching for the '=' and then comparing.
//   131.6 M.
// WriteMapContent of 1,000 nodes: 635.56 M before, 635.59 M after.
// BM_ReadContent medians of five repetitions, before and after in turn,
// thread CPU time (the wall clock moved more), at loads of 34 to 42 (the
// machine was shared all the time): /10000 five pairs, 161 ms before,
// 143 ms after (wall 222 and 193 ms); /1000 three pairs, 14.0 and 11.3 ms;
// /50000 three pairs, 851 and 741 ms. Later, at loads of 16 to 23, /10000
// five pairs: wall medians 154 ms before, 130 ms after (each pair's after
// 124-133, before 142-175; minimums 139-152 and 121-125); thread CPU 154
// and 128 ms. Heap above the map at 50,000 nodes 7.39 MB before, 7.33 MB
// after. The written file and the map read from it, written again, are
// byte for byte those of before.
// Not kept: a key of length and end units in front of the by-name blocks'
// names (slower than comparing lengths first).
//
// The read, a short round (December; callgrind, ReadMapContent of 1,000
// nodes, the bench's 20 reads of one run: 2,085.2 M instructions before,
// 2,058.7 M after, -1.3 %, 104.3 M and 102.9 M a read): the text colour pass
// over each node just read no longer asks the live-control table whether
// its controls live (they were made by the read under the lock): 20.4 to
// 16.0 look-ups a node, each a likely cache miss (2,074.8 M); colour runs
// of text formats ("0,0,0,254") are read as colour attributes are, without
// splitting into four strings (about 1,000 instructions a run before;
// 2,058.7 M). BM_ReadContent/10000, five runs of each in turn at loads 2.4
// to 4.8: medians of the runs' medians 159 ms before, 147 ms after (minima
// 136-148 and 132-169), thread CPU 158.6 and 147.1 ms; the machine's noise
// is of that size. The map read from the 1,000 and 10,000-node files and
// written again is byte for byte that of before. Tried and not kept:
// comparing names 16 bytes a step (2,111.1 M: more instructions, the
// names mostly differ in their first word); guessing a recycled block's
// name beside the last one found (2,073.5 M: the guesses mostly miss).
// Left: the rest of the live-table look-ups (adding children, telling a
// parent of a geometry change: about 14 a node) are in the toolkit's core.
//
// The read, December, for margin under 150 ms at 10,000 nodes (callgrind,
// ReadMapContent of 1,000 nodes, the bench's 20 reads of one run):
// 2,058.4 M instructions before, 1,784.6 M after (-13.3 %; 102.9 M and
// 89.2 M a read), from
// - a child's start tag in the writer's form read in one pass, its
//   attributes up to the '>' that ends it, instead of a scan for that '>'
//   (with the count of quotes before it) and a second pass over the
//   attributes; anything outside that form (single quotes, tabs, a name
//   the writer refuses, the window's end) is read the earlier way.
//   1,957.2 M. An element's own end tag "</name>" matched where it stands,
//   without reading it as a token: 1,893.7 M.
// - colours read a run of digits at a time, whole numbers of up to seven
//   digits without the general number reader: 1,864.1 M.
// - a child that lists no children cannot own the control it is added to:
//   the owners are walked only for one that does; a control just made is
//   remembered live, and the owner and relationship checks ask the
//   remembered controls first. Live-table look-ups 14.4 to 3.3 a node.
//   1,851.6 M.
// - the writer's line break before a bracket stepped over without a
//   search; names and texts copied by clear and append (no overlap checks);
//   booleans "0" and "1" compared as one unit: 1,810.5 M.
// - element names compared with literals of known length (the node's
//   child loop measured its literals unit by unit), and children searched
//   by name a word at a time: 1,784.6 M.
// Thread CPU and wall medians of five repetitions, before and after in
// turn, at loads of 25 to 30 (the machine was shared throughout):
// /10000 five pairs: CPU 125.1 ms before, 113.9 ms after (medians of the
// runs' medians); wall 171 ms and 138 ms (each run's median 146-183 and
// 123-198, minimums 125-163 and 115-174); three more pairs at loads of 24
// to 26: wall medians 117-164 ms before, 113-116 ms after (minimums
// 116-151 and 111-114), CPU 115.7-123.9 and 109.5-112.3 ms. Callgrind at
// 10,000 nodes: 20,537.8 M before, 17,807.0 M after (-13.3 %; 1,026.9 M
// and 890.3 M a read). /1000 three pairs: CPU 10.9 and
// 10.0 ms. /50000 three pairs: CPU 673 and 616 ms (12.3 us a node after,
// 1.23 times the 1,000-node figure), wall 804 and 757 ms. Heap above the
// map at 50,000 nodes 7.33 MB before and after; 2,706 bytes of map a node.
// The 1,000 and 10,000-node files and a 5,000-node map of varied shapes,
// written, read and written again (twice), are byte for byte those of
// before. Tried and not kept: a slot index in front of the reader's
// blocks by element name (no change: the cost is the comparison of the
// name, not the search). Left: decoding the file's bytes (about 5 %), the
// attribute look-ups by name (about 10 %), the panels' background look-ups
// in the animation catalogue (about 3 %).
//
// The read, December, for more margin under 150 ms at 10,000 nodes
// (callgrind, ReadMapContent of 1,000 nodes, the bench's 20 reads of one
// run): 1,789.9 M instructions before, 1,515.9 M after (-15.3 %; 89.5 M
// and 75.8 M a read), from
// - a refilled attribute keeps its value when the file gives the same
//   text (flags, sizes, default colours: most of them): 1,761.9 M.
// - the panels' background look-up: every box names the same picture
//   twice (made, then read), and each asked the catalogue through a
//   sprite made for it; a panel now takes the last answer of its thread
//   while the catalogue is unchanged (it counts its changes): 1,726.6 M.
// - ASCII runs of the file's bytes scanned four blocks a step and widened
//   two blocks a step: 1,676.2 M.
// - a refilled block's attributes in the writer's form (' name="value"',
//   the names the block holds, in its order) read with a short check
//   each; the first in any other form, and all after it, the general way
//   from where it stopped: 1,559.5 M.
// - an element without children hands none over; a panel's background
//   colour asks the resting record whether it is the white pixel instead
//   of making a sprite to ask; the text colour pass over a read node
//   keeps its stack on the frame: 1,538.2 M.
// - references in read texts searched a block of units a step (the
//   string's own search went a unit a step over every title): 1,534.2 M;
//   a box's font looked up without a heap copy of its name: 1,531.6 M.
// - booleans written as 0 or 1 read without the general folding, and the
//   text formats' and colour schemas' attributes asked for by views of
//   known length: 1,515.9 M.
// Callgrind at 10,000 nodes: 17,858.7 M before, 15,099.2 M after (-15.5 %;
// 892.9 M and 755.0 M a read). The map read from the 1,000 and 10,000-node
// files and written again is byte for byte that of before. The machine was
// shared throughout (loads 15 to 29) and ran at two speeds, about 1.5
// times apart, from run to run. BM_ReadContent/10000, ten pairs of runs of
// five repetitions, before and after in turn: medians of the runs' wall
// medians 209.5 ms before, 163.5 ms after (runs 117-229 and 113-201 ms;
// after the faster in eight pairs), of their thread CPU medians 180.9 and
// 136.8 ms; minimums 117-204 and 104-179 ms. /1000, thirteen pairs: thread
// CPU at the faster speed 9.9-11.4 ms before, 9.1-10.0 ms after, at the
// slower 16.0-18.6 and 13.1-16.6 ms. /50000, two pairs: 925 and 1,036 ms
// before, 602 and 715 ms after (12.0 and 14.3 us a node, below the
// 1,000-node figure); heap above the map 7.33 MB before and after.
// Tried and not kept: both brackets searched in one pass over a chunk's
// bytes (SSE2, four blocks a step: 10 M more than the library's two
// searches); a hint in each tag of where its name's recycled blocks stand
// (-0.7 M: the comparison of the name is the cost, as found before).
//
// Where the 200,000-node pile's read goes, December. BM_ReadStacked reads
// BuildStacked's map (every node at the origin; no body texts or notes)
// and BM_ReadVaried BuildVaried's. Thread CPU a node, one run of three
// repetitions at load 28-31: stacked 10,000 13.1 us, 50,000 11.8 us,
// 200,000 12.1 us (2.42 s; wall 2.59 s); BM_ReadContent /10000 12.4 us,
// /50000 13.4 us. The read grows linearly here: the "22 us a node" of the
// launch is its tree_s over the nodes, which holds more than the read.
// bench_launch_map's split of the open job (stacked 200,000, load 3.3):
// job start 0.18 s, Content.xml read from 0.48 s (the archive extracted
// and the header read: 0.30 s), every node made at 3.54 s (3.06 s, 15.3 us
// a node), tree handed at 3.99 s (placing the nodes, fonts and colours
// 0.45 s); two more launches at loads 3.9 and 7.6 handed the tree at
// 5.96 and 4.32 s. In the launch the elements cost about 1.25 times the
// bench's: a profile of the read's 3.27 s (perf, 999 Hz) has the job
// thread on a core 90 % of the time while the main thread draws 190
// frames (53 a second, each asked for, about half of them changed, 1 to
// 2 ms of its CPU each, a panel snapshot in each) and the software
// driver's eight threads together take about two cores; the launch
// bench's own read-back of each frame is on the main thread too. The
// lever there is the frames drawn during the open job, not the read.
// In the read itself (perf with call stacks, /50000) nothing stands out:
// attribute look-ups by name 14 %, the attribute lists' parsing 8 %, the
// live table's inserts of each new control 5.5 % (a miss each once the
// table outgrows the caches), malloc 7 %, placing the nodes 12 %.
// Tried and not kept (5 interleaved runs of BM_ReadStacked/200000 each,
// load 28-37; the map read and written back byte for byte that of before
// at 1,000, 10,000 and 50,000 nodes, stacked 10,000 to 200,000 and varied
// 10,000): hinted look-ups comparing the key with one shared copy of each
// list of names that refilled blocks hold, instead of the block's own
// name strings far off in the heap, together with live-table homes picked
// by the control's page (controls made together sharing a few cache
// lines): thread CPU medians 2,460 ms against 2,469 ms before (the whole
// process 0.98 times, 0.92 to 1.05); callgrind, ReadMapContent of 1,000
// nodes, 1,517.0 M instructions against 1,510.2 M.
// Kept: every control's own attributes (fifteen: size, place, margins,
// flags, resource; four or more controls a node) found in one pass over
// its element's attributes, told apart by the name's length first,
// instead of fifteen look-ups by name. Callgrind, ReadMapContent of 1,000
// nodes: 1,510.2 M before, 1,487.3 M after (-1.5 %; RGUIControl::LoadXml
// with what it calls 171.6 M and 144.3 M). BM_ReadContent/10000, five
// interleaved runs each at load 13-15: thread CPU medians 132.6 ms before,
// 132.2 ms after (wall 138 and 133 ms; the whole process 1.00 times):
// within the noise. The map read and written back is byte for byte that
// of before (1,000 and 10,000 nodes, stacked 10,000 and 50,000, varied
// 10,000).
// The read of typed titles (growing, as a user's), December: 26 us a
// node here at 10,000 and 50,000 nodes, the pile 24 us at 50,000 (load
// 5-7), not the 12 us noted before; the launch reads files of this shape. No title is laid out
// by the read (the first map frame lays out each once). The launch's job
// thread, on a core 90 % of its read, costs about 1.1 times this bench's:
// page faults of a fresh heap (11 % of its samples at 50,000 nodes) and
// its thread's heap growing (mprotect, 3.5 %), which the bench's reads,
// on memory the read before freed, never pay; and each title's picture
// request, which the bench skipped without the program's drawing level
// (now set for its reads): three searches of the queue of every title
// read so far, now one (the request 3.8 -> 2.8 % of the job thread).
//
// The attribute lists and their look-ups, 17 December. Perf (999 Hz, with
// call stacks, BM_ReadStacked/50000): of the read's samples, look-ups by
// name 8.8 % and the lists' parsing 8.3 % with what they call,
// ReadAttributes' own 2.1 %, the controls' pass over their attributes
// (RGUIControl::LoadXml's own) 4.5 %. The look-ups and the lists go at
// the pace of their memory (callgrind's cache model, ReadMapContent of
// 1,000 nodes: 2.3 first-level misses an
// attribute in the lists, 2.1 a look-up: the hint, the entry, its name's
// and its value's texts); the lists take about 107 instructions an
// attribute, the look-ups 61 (about 100 a node, a quarter of them of
// absent names).
// Kept: the controls' pass compared each name of a matching length with
// the string's own comparison, a unit at a time with two branches each
// ("parentRelationship" on every control, 18 units); names now compare
// eight bytes a step. Four whole numbers ("8,8,8,8", on every text box)
// read in place instead of split into a list grown three times. Callgrind,
// ReadMapContent of 1,000 nodes, the bench's 20 reads of one run:
// 1,606.7 M instructions before, 1,573.9 M after (-2.0 %; the controls'
// pass 98.2 M and 64.9 M); BM_ReadStacked/10000, its six reads: 4,551.9 M
// and 4,459.2 M (-2.0 %). Wall and thread CPU, interleaved at loads 5.4 to
// 7.9, moved within the machine's noise (it ran at two speeds throughout):
// BM_ReadContent/10000, four pairs, medians 238, 239, 281, 268 ms before,
// 273, 248, 263, 267 after (minimums 160-204 and 175-250);
// BM_ReadStacked/50000, three pairs, medians 1,170, 1,169, 960 ms before,
// 891, 1,212, 1,223 after (minimums 844-1,134 and 700-767);
// BM_ReadVaried/10000, three pairs, medians 404, 372, 268 and 397, 319,
// 264 ms (minimums 260-329 and 255-273). The maps read and written back
// are byte for byte those of before (1,000, 10,000 and 50,000 nodes,
// stacked 10,000 and 50,000, varied 10,000). Tried and not kept: absent
// names answered by the name index before the hints' table (-0.3 M
// first-level misses, +24 M instructions); names and values in the lists
// compared sixteen bytes a step (+1.3 M: most are shorter than eight
// units). Left: the lists' and look-ups' misses, which only a block that
// keeps its names and short values together would spare.
//
// The pile's copy in the launch, December 17 (bench_launch_map, stacked
// 200,000; the copy is 478,366,496 bytes, 2.4 KB a node). Perf (999 Hz) of
// the job thread from the first map frame to the copy's end, 2.73 s, on a
// core 2.31 s of it: the system's write into its cache 26 %
// (copy_folio_from_iter_atomic 18 %, the file system's block reservations
// the rest), the disk asked to write 3 %; the start tags' assembly
// (WriteHead) 7 %, the attribute setters about 15 %, numbers that are not
// whole (DoubleToChars, PutFloat) 5 %, the live-control look-ups 4.5 %, the
// node identities' table 4 %, the text formats 3 %; the media pass after the
// copy 0.08 s. No per-node waste stands out. The commit's flush (the copy is
// durable before it takes its name) waited 0.26 s in the launch and 0.54 s
// after each BM_WriteReadStacked/200000 write (strace). Tried and not kept:
// the sink writing its full blocks on a thread of its own while the next are
// made (the bytes the same, cmp of the pile's write-back). The job thread's
// CPU fell (2.31 -> 1.54 s, 0.35 s more on the sink's thread; one perf run
// each, the copy 2.83 -> 1.93 s), but interleaved runs show no gain: in the
// bench the sink's thread waited in the requests to write (sync_file_range,
// 0.18 -> 0.52 s a write, strace) and the writer for it. Interleaved, min /
// median: BM_WriteReadStacked/200000, three runs of three each at load
// 1.1-1.7, wall 1,178 / 1,821 -> 1,494 / 1,730 ms, process CPU 1,128 / 1,543
// -> 980 / 1,543 ms; the launch, seven runs each at load 0.6-8.2, the editor
// free after the first map frame (job_done_s - map_frame_s) 2.38 / 3.03 ->
// 2.40 / 2.95 s, the time from the copy's last frame to the job's end
// 0.15-0.69 s on either side. Written alone, the disk keeps pace: 478 MB at
// 250 MB/s in 256 KB writes, asked to be written every megabyte, waited 0.10
// s at its flush (0.18 s at 400 MB/s). Left to look at: what holds the
// faster writer's blocks back in the launch, where no file is freed during
// the copy (strace; in the bench each repetition replaces its 478 MB copy,
// whose blocks are discarded as they are freed). The first map frame itself
// came at 9.6-13.7 s in these runs, so the copy alone cannot bring the
// editor under 10 s.
//
// Parsing ahead on a second thread again, 17 December, tried and not kept (a
// reader of its own on that thread: a ring of 64 recycled tags, at most 512
// KB of the file ahead, handed back 16 at a time, a waiting reader woken for
// 16). The split before it (perf with call stacks, BM_ReadContent/50000):
// RXMLStreamReader::Next 31 % of RebuildNodeTree's samples (26 % of
// ReadMapContent's), the node making the rest. Per thread
// (BM_ReadContent/10000, 999 Hz, the whole run): 9,169 samples on the one
// thread before; 8,334 on the node maker and 2,678 on the parser after (the
// process 1.2 times): reading trees that another core wrote costs the maker
// most of what the parser took off it (RGUIControl::LoadXml 198 -> 341
// samples, LoadXmlFields 85 -> 175, the text formats' 67 -> 170), and the
// parser's Recycle walks trees 64 elements old (86 -> 561). Interleaved,
// loads 6.6 to 13: /10000 wall medians 249, 245, 183 ms before, 218, 220,
// 257 after; /50000 1,247, 1,107, 1,407 and 1,070, 977, 1,340;
// BM_ReadStacked/200000 3,978, 4,756, 3,190 and 3,768, 3,511, 4,942. The
// launch (bench_launch_map tree/50000, content_read_s - content_start_s,
// nine pairs at loads 4.5 to 9.8): median 1.68 s before, 1.95 s after
// (minimums 1.49 and 1.73); stacked 200,000, two pairs at loads 4.3 to 5.9:
// 4.73 and 5.47 s before, 5.91 and 5.75 s after: slower, with the main
// thread's frames and the software driver's threads on the cores.
// Prefetching the next tree's lines (noted by the parser) on the maker's
// side was tried: no change beyond the noise. The maps read and written back
// are byte for byte those of before (1,000 to 50,000 nodes, stacked 10,000
// to 200,000, varied 10,000); the heap above the map grows by the ring's
// trees (10,000 nodes 2.05 -> 2.34 MB, 50,000 7.33 -> 7.63).
//
// The node's own fields, 17 December (callgrind, ReadMapContent of 1,000
// nodes, the bench's 20 reads of one run: 1,573.8 M instructions before,
// 1,548.5 M after, -1.6 %; 78.7 M and 77.4 M a read). Where a node's
// instructions go: LoadXmlFields with what it calls 50 % (its wrappers'
// and lines' controls 31 %, the text boxes' own reading 22 % of that),
// parsing the elements 41 %, the node's constructor 1.9 %, PlaceLoadedNodes
// 3.5 %, RefreshLoadedContent 0.8 %, PrepareLoadedNode 0.6 %, the colour
// passes after the tree 0.3 %. No pass over all nodes is worth folding.
// - a node's, a line's and a colour schema's attributes found in one pass
//   over the element's (RXMLAttributePick: names grouped by length), 31
//   look-ups a node and 15 a line before; the map reader took the node's
//   type, identity, parent and index from that pass instead of asking the
//   element four times more; points and rectangles of whole numbers
//   ("0,0", "5,5,5,5" on every node) read in place, without the narrow
//   copy and the general reader: 1,550.1 M. The same with the look-ups
//   kept for the same names: 1,562.6 M (the pass saves 14 M, the rest
//   the points, rectangles and second look-ups).
// - a node's lines kept for a failed read's discard in a list, not a set:
//   1,548.5 M.
// The maps read and written back are byte for byte those of before (1,000
// and 10,000 nodes, stacked 10,000, 50,000 and 200,000, varied 10,000; a
// stacked or varied map compared only between processes that ran the same
// benchmarks, since its colours come from the process's random sequence).
// BM_ReadContent/10000, interleaved, six pairs of five repetitions at
// loads 6 to 8 and six more at 8.5 to 10 (the machine shared and at two
// speeds throughout): minimums of the runs 160-239 and 164-262 ms before,
// 143-224 and 148-189 ms after; medians of the runs' medians 244 and 265
// ms before, 230 and 223 ms after (thread CPU 242, 263 and 206, 217 ms).
// The instructions moved 1.6 %; the rest of that is the machine's noise.
// Tried and not kept: the names found by a hash of their length and first
// and last four units instead of by length (1,554.0 M against 1,550.1 M:
// the pass costs its loop and the whole name's comparison, not the
// search). Left: a node's instructions are spread thin; the largest in
// reach here are the attribute lists' parsing (ReadAttributeList, 15 %,
// about 80 instructions an attribute, 144 attributes a node), colours read
// a unit at a time (ReadPlainColor, 197 instructions a colour, 2.5 %), and
// the node constructor's random colour and frame sprites, which a read
// overwrites (0.6 %; they draw from the random sequence new nodes use).
// The first read in a process and page faults: here the first read of the
// pile (200,000 nodes) faults 4,012 pages, later reads 0 to 60, since it
// reuses what building the pile freed; at 10,000 nodes 2,892 and then 0
// (minor_faults_per_read, RUSAGE_THREAD). The launch reads on a job
// thread, in a heap of its own that no earlier work freed: every page of
// the map faults there once. With the heap on transparent huge pages
// (GLIBC_TUNABLES=glibc.malloc.hugetlb=1, the kernel set to madvise),
// a process reading the 50,000-node pile three times faulted 2,498-2,966
// pages against 46,427-46,446, and its first read took 1,109-1,230 ms
// against 998-1,252 ms (three processes each, loads about 4): no
// difference beyond the noise, the pages are zeroed either way. In the
// launch (bench_launch_map tree/50000, two pairs at loads 1 to 1.8) the
// process faulted 161,528-163,854 pages without it and 75,236-75,900 with
// it; the read (content_read_s - content_start_s) took 1.49 and 1.68 s
// without, 1.57 and 1.42 s with it: no gain shown. The setting must be in
// the environment when the process starts, so nothing in the program can
// take it up; not pursued.
//
// The parsing side again, 17 December (callgrind, ReadMapContent of 1,000
// nodes, the bench's 20 reads of one run): 1,538.3 M instructions before,
// 1,434.1 M after (-6.8 %); RXMLStreamReader::Next with what it calls
// 639.2 M and 535.2 M (-16.3 %), the node's own reading (LoadXmlFields,
// 766.9 M) the same. BM_ReadStacked/10000, its reads: 4,349.2 M and
// 4,046.3 M (Next 1,830.7 M and 1,527.9 M). From
// - a refilled block's names compared sixteen bytes a step (most are eight
//   units or longer: 3.5 steps of eight bytes a name before), the '="'
//   after a name in one comparison, the count kept in a register:
//   1,511.9 M.
// - an element's inside looked at where the read stands, without a call:
//   a child's '<' or the element's own end tag "</name>"; spare tags keep
//   their names, so that a start tag compares its name with the one the
//   tag held instead of copying it (a tag read the general way, or past the
//   depth limit, is cleared first): 1,479.1 M. A spare tag, empty since
//   Recycle took its block, gives no block to take: 1,464.4 M.
// - no text after a start tag (the bracket where the read stands, or after
//   the writer's line break) stepped over without a call: 1,453.2 M.
// - an empty map adopting a block resets its flags without clear(); an
//   element without children makes no call to hand them over: 1,439.8 M.
// - ASCII runs of the file's bytes found and widened in one pass instead of
//   a search for their end and then a pass to widen them: 1,434.1 M.
// Tried and not kept: the element names of the recycled blocks compared
// sixteen bytes a step (+6 M: they mostly differ in their first word); a
// name found moved a place forward in that list (+48 M: names of equal
// counts swap back and forth). What is left is spread thin: the attribute
// lists (about 70 instructions an attribute in the writer's form, 106
// attributes a node), decoding (0.4 instructions a byte, SSE2), and some 900
// instructions of plumbing an element (blocks by name, recycling, the
// tags' hand-over). Wall time, interleaved at loads 7 to 14 (the machine
// shared and at two speeds throughout), five runs each: BM_ReadContent/50000
// run medians 1,083, 1,132, 1,150, 1,200, 839 ms before, 1,075, 894, 1,093,
// 1,211, 766 ms after (minimums 749 and 715 ms); BM_ReadStacked/200000 run
// medians 3,790, 3,242, 3,058, 4,187, 3,949 ms before, 3,520, 4,279, 3,873,
// 3,801, 3,091 ms after (minimums 2,782 and 2,833 ms): within the noise.
// The maps read and written back are byte for byte those of before (10,000
// nodes, stacked 10,000 and 200,000, varied 10,000).
//
// The writing side, 17 December (callgrind, WriteMapContent in
// BM_WriteReadStacked/50000: six copies and the source, 350,000 nodes):
// 7,921 M -> 6,800 M instructions for the copies (-14.2 %; 26.4 K -> 22.7 K
// a node). A start tag, its attributes, text and (without children) its end
// tag in one sized write; names of ordered attributes narrowed once, when
// set; the run maps' colours and heights formatted straight into the
// output; numbers and whole floats 0-255 from a table; control names by
// number with their lengths; a panel's flags and background name without
// heap strings. Then the sink's full blocks written on a thread of its own
// while the next is made: the writing thread's CPU in
// BM_WriteReadStacked/200000 1,077-1,143 -> 883-905 ms (three runs each,
// /tmp on a tmpfs, load 7-13); the wall time moved with the disk's and the
// load's spread (the commit's flush of 478 MB waits 0.14-0.57 s). The
// copies written are byte for byte those of before (1,000, 10,000 and
// 50,000 nodes, stacked 50,000 and 200,000 and their copies, varied 10,000
// read and written back). Left: each attribute's name compared with the
// layout's (some 20 of ~100 instructions an attribute); a text's escaping
// goes the general way after its first special character.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "BenchHeapCount.h"
#include "BenchMaps.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "render/RGLCaps.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapXml.h"

namespace {

using BenchMaps::DrainDeletions;
using BenchMaps::SetUpOnce;

using BenchHeapCount::ThreadCpuSeconds;

const std::u16string kBody =
    u"Notes from the planning meeting: budget approved, the launch moves to the "
    u"second week, design review on Thursday.";
const std::u16string kNotes = u"Follow up with the team about the open tasks and the deadline.";

// The generated map with a body text and notes on every tenth node, built
// once per size and kept to the end of the process.
BenchMaps::Map& ContentMap(int count) {
  static auto& maps = *new std::map<int, std::unique_ptr<BenchMaps::Map>>();
  auto& slot = maps[count];
  if (!slot) {
    slot = std::make_unique<BenchMaps::Map>();
    BenchMaps::Build(*slot, count);
    for (size_t i = 0; i < slot->nodes.size(); i += 10) {
      RGUIVevoMapNode* node = slot->nodes[i];
      auto* body = new RGUIEditTextMultiline(true);
      body->SetText(kBody.c_str());
      node->AddChild(new RGUIVevoMapNodeChild(body, slot->editor, true));
      node->sNotes = kNotes;
    }
    slot->editor->OrderCanvasChildren();
  }
  return *slot;
}

// The files of one run (about 140 MB), removed at exit; kept with
// TARLEN_BENCH_XML_KEEP set (to compare a change's writes with the ones
// before it, byte for byte).
std::u16string BenchFolder() {
  static const std::u16string folder = [] {
    const std::string path = "/tmp/bench_map_xml_" + std::to_string(getpid());
    RFile::CreateFolderTree(RStringUtils::ToUTF16(path));
    if (!std::getenv("TARLEN_BENCH_XML_KEEP"))
      std::atexit([] { std::filesystem::remove_all("/tmp/bench_map_xml_" + std::to_string(getpid())); });
    return RStringUtils::ToUTF16(path);
  }();
  return folder;
}

std::u16string ContentPath(int count) {
  return BenchFolder() + u"/Content_" + RStringUtils::ToUTF16(std::to_string(count)) + u".xml";
}

double Minimum(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

void BM_WriteContent(benchmark::State& state) {
  SetUpOnce();
  const int count = static_cast<int>(state.range(0));
  RGUIVevoMapEditor* editor = ContentMap(count).editor;
  const std::u16string path = ContentPath(count);
  const BenchHeapCount::Run run = BenchHeapCount::TimedThenCounted(
      state, "WriteMapContent failed", [&] { return WriteMapContent(editor, path, nullptr); });
  if (!run.ok) return;
  const double passes = static_cast<double>(state.iterations());
  state.counters["us_per_node"] = run.wallSeconds * 1e6 / passes / count;
  state.counters["cpu_ms"] = run.cpuSeconds * 1e3 / passes;
  state.counters["peak_above_map_MB"] = static_cast<double>(run.peakAbove) / (1 << 20);
  state.counters["file_B_per_node"] =
      static_cast<double>(RFile::GetFileSize(path)) / static_cast<double>(count);
}

// A map of another shape, built and written once per size and process:
// "Stacked", every node at the origin, as a map read without positions
// stands (the 200,000-node pile of the launch); "Varied", BuildVaried's.
std::u16string ShapePath(const std::string& shape, int count) {
  static std::map<std::string, std::u16string> written;
  const std::string name = shape + "_" + std::to_string(count);
  std::u16string& path = written[name];
  if (path.empty()) {
    BenchMaps::Map map;
    if (shape == "Stacked") {
      BenchMaps::BuildStacked(map, count);
    } else {
      BenchMaps::BuildVaried(map, count);
    }
    const std::u16string file = BenchFolder() + u"/" + RStringUtils::ToUTF16(name) + u".xml";
    if (WriteMapContent(map.editor, file, nullptr)) path = file;
    map.editor->RemoveAllNodes();
    DrainDeletions();
  }
  return path;
}

// ReadMapContent of the file at `path`, which holds `count` nodes. With
// TARLEN_BENCH_XML_WRITE_BACK naming a folder, the map read is written
// there again as `name`.xml (to compare a change's read with the one before
// it, byte for byte).
// This thread's minor page faults so far.
double ThreadMinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_minflt);
}

void ReadContent(benchmark::State& state, const std::u16string& path, int count,
                 const std::string& name) {
  // The program draws with framebuffers, where each title read queues its
  // picture until it is drawn: the read here does the same work.
  const float level = RGLCaps::GetFeatureLevel();
  RGLCaps::SetFeatureLevel(std::max(level, 3.0f));
  auto* editor = new RGUIVevoMapEditor(nullptr, false, true);
  // The faults of the timed reads (the counted one after them reuses their
  // memory): a first read in a process faults in all the map's pages.
  const double faultsBefore = ThreadMinorFaults();
  const BenchHeapCount::Run run = BenchHeapCount::TimedThenCounted(
      state, "ReadMapContent failed",
      [&] {
        editor->RemoveAllNodes();
        DrainDeletions();
        editor->SetLoading(true);
      },
      [&] {
        return ReadMapContent(editor, path, nullptr, false) &&
               static_cast<int>(editor->uNodeCount) == count;
      },
      [] { DrainDeletions(); });
  const double faults = ThreadMinorFaults() - faultsBefore;
  const int64_t loaded = run.held;
  const int64_t above = run.peakAbove - loaded;
  if (const char* folder = std::getenv("TARLEN_BENCH_XML_WRITE_BACK"); folder && run.ok) {
    const std::string file = std::string(folder) + "/" + name + ".xml";
    if (!WriteMapContent(editor, RStringUtils::ToUTF16(file), nullptr))
      state.SkipWithError("the write back failed");
  }
  // The titles became text boxes, not elements kept unread.
  const std::vector<RGUIVevoMapNode*> tops = editor->GetTopLevelNodesInOrder();
  const bool titled = !tops.empty() && tops.front()->GetNodeTitleControl();
  editor->RemoveAllNodes();
  DrainDeletions();
  delete editor;
  DrainDeletions();
  RGLCaps::SetFeatureLevel(level);
  if (!run.ok) return;
  if (!titled) state.SkipWithError("the read made no title text box");
  const double passes = static_cast<double>(state.iterations());
  state.counters["us_per_node"] = run.wallSeconds * 1e6 / passes / count;
  state.counters["cpu_ms"] = run.cpuSeconds * 1e3 / passes;
  state.counters["peak_above_map_MB"] = static_cast<double>(above) / (1 << 20);
  state.counters["map_B_per_node"] = static_cast<double>(loaded) / static_cast<double>(count);
  state.counters["minor_faults_per_read"] = faults / passes;
}

void BM_ReadContent(benchmark::State& state) {
  SetUpOnce();
  const int count = static_cast<int>(state.range(0));
  const std::u16string path = ContentPath(count);
  if (!WriteMapContent(ContentMap(count).editor, path, nullptr)) {
    state.SkipWithError("WriteMapContent failed");
    return;
  }
  ReadContent(state, path, count, "Content_" + std::to_string(count));
}

void ReadShape(benchmark::State& state, const std::string& shape) {
  SetUpOnce();
  const int count = static_cast<int>(state.range(0));
  const std::u16string path = ShapePath(shape, count);
  if (path.empty()) {
    state.SkipWithError("WriteMapContent failed");
    return;
  }
  ReadContent(state, path, count, shape + "_" + std::to_string(count));
}

void BM_ReadStacked(benchmark::State& state) { ReadShape(state, "Stacked"); }

// The copy the launch writes after the pile's repaired read: the pile read
// from its file as the open job reads it, then written whole.
void BM_WriteReadStacked(benchmark::State& state) {
  SetUpOnce();
  const int count = static_cast<int>(state.range(0));
  const std::u16string path = ShapePath("Stacked", count);
  auto* editor = new RGUIVevoMapEditor(nullptr, false, true);
  editor->SetLoading(true);
  if (path.empty() || !ReadMapContent(editor, path, nullptr, false)) {
    state.SkipWithError("the pile was not read");
  } else {
    const std::u16string copy =
        BenchFolder() + u"/Stacked_copy_" + RStringUtils::ToUTF16(std::to_string(count)) + u".xml";
    const BenchHeapCount::Run run = BenchHeapCount::TimedThenCounted(
        state, "WriteMapContent failed", [&] { return WriteMapContent(editor, copy, nullptr); });
    if (run.ok) {
      const double passes = static_cast<double>(state.iterations());
      state.counters["us_per_node"] = run.wallSeconds * 1e6 / passes / count;
      state.counters["cpu_ms"] = run.cpuSeconds * 1e3 / passes;
      state.counters["peak_above_map_MB"] = static_cast<double>(run.peakAbove) / (1 << 20);
    }
  }
  editor->RemoveAllNodes();
  DrainDeletions();
  delete editor;
  DrainDeletions();
}

void BM_ReadVaried(benchmark::State& state) { ReadShape(state, "Varied"); }

BENCHMARK(BM_WriteContent)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ComputeStatistics("min", Minimum)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadContent)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ComputeStatistics("min", Minimum)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ReadVaried)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(3)
    ->ComputeStatistics("min", Minimum)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteReadStacked)
    ->Arg(50000)
    ->Arg(200000)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Minimum)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStacked)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(200000)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Minimum)
    ->Unit(benchmark::kMillisecond);

}  // namespace
