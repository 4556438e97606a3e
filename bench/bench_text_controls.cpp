// What the text-bearing controls of a map cost: every node carries a title
// box and two buttons, every line a label box, so 50,000 nodes make these
// the bulk of a map's heap. Heap per object is the growth of malloc's bytes
// in use over 50,000 objects (titles of 20 to 60 characters), reported as
// the counter bytes_per_object; the breakdown reports what each part of a
// title box costs on its own (its record plus its heap). The button figures
// need a display (xvfb-run, LIBGL_ALWAYS_SOFTWARE=1); the text boxes do not.
//
// Figures (Release, 8 cores shared with other builds; times are CPU time,
// before at load 29 in one run, after at load 15 as the median of three, so
// they compare only roughly), before -> after the boxes gave back what they
// hold only for editing, scrolling and drawing:
//   title box, empty                    8.1 KB -> 3.3 KB   (goal 0.6 KB)
//   title box laid out, never edited    9.0 KB -> 4.6 KB   (goal 1.5 KB)
//   single-line box with a title        8.8 KB -> 4.0 KB
//   50,000 title boxes built, laid out  3.96 s -> 0.64 s   (goal 0.25 s)
//   enter and leave edit mode           1.3 us -> 17 us    (goal 1 ms; the
//                                       bars are now made and given back)
// What is left of an empty box: the editor's record 1.7 KB (the panel's
// 1.5 KB of it, the base control's 0.5 KB), the content's record 1.0 KB
// (base control 0.5 KB, layout 0.3 KB) and about 0.6 KB of heap (the two
// controls' registry entries and resource names, the default format runs).
// A bare RGUIControl costs 0.54 KB; a box is two of them.
//
// After the control and the panel moved what few of them use (attached
// controls, press times, click margins, hidden info; render callbacks,
// followed target, zoom button, gesture ids, snapshot) into side records
// made on first write (Release, 50,000 objects, medians of five runs
// interleaved with the code before, load 16 to 20):
//   records: RGUIControl 456 -> 312 B, RGUIPanel 1440 -> 968 B,
//            editor 1688 -> 1216 B, content 952 -> 808 B
//   title box, empty                    3131 -> 2523 B
//   title box laid out, never edited    4383 -> 3775 B
//   50,000 title boxes built, laid out  0.87 s -> 0.76 s (CPU)
//   enter and leave edit mode           22 us -> 28 us (CPU; the snapshot
//                                       record is now made and given back)
// The panel's base RGUIScrollHandler (176 B) and its background sprite
// (112 B) are the largest parts left in every box's record.
//
// After the panel's drag state (RScrollDragState, 160 B) became a side
// record made at the first press and its background sprite (112 B) one made
// at the first draw (a 40-byte resting record stands in), and the receivers
// and live controls came to share one open-addressing table of 16-byte
// entries (a node-based map of receivers and a second table of 24-byte
// entries before):
// (Release, 50,000 objects, medians of five runs interleaved with the code
// before, load 26 to 31; the buttons alone and the map at load 20 to 25):
//   records: RGUIPanel 992 -> 784 B, editor 1240 -> 1032 B,
//            RGUIScrollHandler 176 -> 32 B
//   title box, empty                    2507 -> 2160 B
//   title box laid out, never edited    3738 -> 3418 B
//   single-line box with a title        3126 -> 2806 B
//   50,000 title boxes built, laid out  0.80 s -> 0.81 s (CPU; the text's
//                                       layout is about 60 % of it)
//   enter and leave edit mode           21 us -> 22 us
//   button never shown                  949 -> 680 B (893 -> 848 B when
//                                       run alone: the live table's growth
//                                       is then part of the figure)
//   node button laid out and drawn      1253 -> 1216 B
//   bench_map_tree, heap per node       5906 -> 5437 B
//
// ---- buttons ----
// A map node carries two buttons that most nodes never show: the notes
// button (skin "GUI/Buttons/Round", icon "Icons/Simple/64x64/Notes") and a
// second one. Figures: a button never shown, the same laid out and drawn,
// and a captioned skin button laid out and drawn; with a breakdown of what
// a button holds. Bytes per button (Release, 50,000 buttons, medians of
// five runs interleaved with the code before parts were made late, load
// about 14 on this machine):
//   never shown (node button)        1053  (3405 before)
//   node button laid out and drawn   1408  (3392 before)
//   captioned button, drawn          2959  (3903 before)
// Goals: never shown at most 0.6 KB, laid out and drawn at most 1.5 KB.
// With the slimmer RGUIControl (same runs as the title boxes above):
//   never shown (node button)        1062 -> 933
//   node button laid out and drawn   1364 -> 1237
//   captioned button, drawn          2919 -> 2791
// The control base alone (BareControl: the RGUIControl record, its
// registry entries and the skin name) takes 592 bytes, so the first goal
// needs a slimmer RGUIControl; the button's own share of a never-shown
// button is 448 bytes (2800 before). A caption line costs 1040 bytes
// before layout and 1616 laid out, hence the captioned figure.
//
// After the content's character rule, the editor's companion set and the
// button's read buffers became records made on first use, skin and icon
// names came to be kept once per process (a pointer in each control) and a
// nested take of the application lock only counts (text layout takes it
// several times per character). Release, 50,000 objects, five runs of each
// interleaved with the code before, load 21 to 28; CPU time min / median:
//   records: RGUIControl 336 -> 312 B, RGUIButton 696 -> 584 B,
//            editor 1032 -> 968 B, content 832 -> 720 B
//   title box, empty                    2160 -> 1920 B   (goal 600)
//   title box laid out, never edited    3418 -> 3178 B   (goal 1500)
//   single-line box with a title        2806 -> 2566 B
//   50,000 title boxes built, laid out  758 / 1051 -> 537 / 717 ms (goal 250)
//   enter and leave edit mode           18.0 / 24.5 -> 16.4 / 21.4 us
//   button never shown (node button)    848 -> 592 B     (goal 600: met)
//   node button laid out and drawn      1264 -> 1008 B   (goal 1500: met)
//   captioned button, drawn             2637 -> 2447 B
// What is left of an empty title box is mostly the two control records
// (editor 968 B, content 720 B): the goal needs a box that is not two
// controls while it rests.
//
// After the text layout stopped asking the same questions glyph by glyph
// (a nested take of a lock is inline; font fallback asks each face about
// each character once per scan and looks its faces up once; itemising
// looks a family's face up once per font run; line breaking and placing
// remember the text height over its run; the decoration passes skip what
// no run sets and take one colour for a text of one colour) and the two
// records lost their holes. Release, 50,000 objects, CPU medians of seven
// runs interleaved with the code before, load 29 to 32; instructions by
// callgrind over five passes of 5,000 boxes, the first pass's font loading
// left out:
//   records: editor 968 -> 936 B, content 720 -> 704 B
//   title box, empty                    1920 -> 1872 B   (goal 600)
//   title box laid out, never edited    3178 -> 3130 B   (goal 1500)
//   single-line box with a title        2566 -> 2518 B
//   50,000 title boxes built, laid out  594 -> 540 ms    (goal 250)
//   one title set and laid out          86,300 -> 68,100 instructions
//   enter and leave edit mode           8.4 -> 7.1 us
//
// After the flags of controls, panels and boxes became one bit each, a
// child list came to keep a lone child in itself (its blocks are made for a
// second child; a box's editor has one, its content none), the panel's
// saved clip became local to its draw and its cull answer moved beside its
// drawn list, and the content lost an unused creation time (Release,
// 50,000 objects; heap figures are counts, the same in every run):
//   records: RGUIControl 312 -> 264 B, RGUIPanel 760 -> 656 B,
//            editor 936 -> 824 B, content 704 -> 640 B, RGUIButton 584 -> 536 B
//   title box, empty                    1872 -> 1616 B   (goal 600)
//   title box laid out, never edited    3130 -> 2875 B   (goal 1500)
//   single-line box with a title        2518 -> 2262 B
//   button never shown (node button)     676 ->  628 B
//   node button laid out and drawn      1008 ->  960 B
//   captioned button, drawn             2446 -> 2398 B
//
// After faces answered glyph, index and kerning lookups from their tables
// inline under the held lock (kerning pairs in an open-addressed table),
// lines were placed from their scratch before being stored (no decode and
// re-encode of the pens), breaking read the face and height once per
// stretch of a run, and unshaped runs stored their indices directly.
// BM_TitleLayoutHash (set and lay out 50,000 titles into built boxes; the
// hash of every layout unchanged, fc65218074bda067). Release; instructions
// by callgrind (--toggle-collect='*SetUpTitles*'), CPU medians of five
// runs interleaved with the code before at load 40 to 50 on 8 cores:
//   one title set and laid out          69,200 -> 40,600 instructions
//                                       8.3 -> 6.4 us (CPU)
//   50,000 title boxes built, laid out  525 -> 430 ms (CPU)
// Of the 40,600 instructions, shaping the Arabic titles (one in ten) by
// the shaping library takes 5,300; breaking lines 11,600, storing them
// 6,900, itemising 4,800, the fallback scan of a new text 3,200.
//
// ---- buttons drawn until they show ----
// A button's parts fade in from nothing, so its first draw shows and
// uploads nothing: BM_ButtonHeap/1 and /2 count a button after that one
// draw. /3 (node button) and /4 (captioned button) draw each button over
// twelve frames until it shows whole, with the driver's queued work
// finished, as a button on screen stays. Their figures include what the
// OpenGL driver keeps per vertex buffer (Mesa llvmpipe: about 840 bytes
// for a 32-byte buffer, 1,100 for 256 bytes): a sprite owns one, a drawn
// text line owned two.
// After a button made its icon and state-icon sprites only when it has one
// to show, and a text sprite its GPU record at its first draw, with one
// interleaved vertex buffer instead of a position and a texture-coordinate
// buffer, and drawing a line stopped adding three empty decoration entries
// (Release, 50,000 buttons; heap figures are counts, the same in every
// run; /3 and /4 before from one run):
//   never shown (node button)           544 ->  544 B   (goal 600)
//   node button, first draw             960 ->  864 B
//   captioned button, first draw       2398 -> 1823 B   (goal 1500)
//   node button, shown                 2678 -> 2582 B
//   captioned button, shown            5830 -> 4605 B
// What a captioned button holds at its first draw (one button, live
// allocations in malloc chunks): the record 544, the caption sprite 480,
// the parts (background sprite) 176, and the caption's layout 608: its
// text 48, four run maps (font, paragraph, colour, height: an array and
// its owner each, 64 to 128 bytes a map) 320, the run 80 and its glyphs
// 32, the line 64 and its placements 64. Shown, it adds the GPU record
// (368) and the driver's two vertex buffers (background and caption).
//
// After plain sprites came to keep their quads in ranges of a few shared
// 64 KiB vertex buffers (RVertexArena) instead of a buffer object each, a
// drawn text line its interleaved quads there too (built through one
// scratch buffer and copied on the GPU) and, without decorations, no GPU
// record at all (only a print of what its quads were built from), the
// sprite record packed to 120 bytes (128) and the button's to 472 (536) by
// moving what only pressed, split, checked or state-iconed buttons use
// into a side record made at its first use. Release, 50,000 buttons; heap
// figures are counts (the same in every run; /3 and /4, which include the
// driver, vary by some 20 bytes); /3 and /4 now hold 49 and 416 arena
// blocks (26 MiB for the 50,000 captions' quads, about 540 B a button):
//   never shown (node button)           544 ->  480 B   (goal 600)
//   node button, first draw             864 ->  768 B
//   captioned button, first draw       1711 -> 1631 B   (goal 1500)
//   node button, shown                 2585 ->  889 B
//   captioned button, shown            4500 -> 2223 B
// A captioned button at its first draw is now its record 480 (as
// allocated), the parts 160, the caption sprite 480 and its layout's heap
// 480 (text, run maps, run, line), the rest the control's entries.
//
// After run maps came to keep their entries in one block each (two
// allocations before), boxes came to share one frozen copy of the height
// and paragraph runs they start with until they change them, the fade's
// small fields moved into the layout's tail and the content lost its
// unread sizes and its word-selection time (kept by the editing state).
// Release, 50,000 objects; heap figures are counts. The laid-out box
// figure of the code before depends on what ran first: alone it is 2,482,
// after the empty boxes 2,872, the 390 bytes of the CJK font file read in
// the measured loop; after the change it is the same either way.
//   records: content 640 -> 616 B (layout 320 -> 312 B), editor 824 B
//   title box, empty                    1616 -> 1456 B   (goal 600)
//   title box laid out, never edited    2482 -> 2318 B   (goal 1500)
//   single-line box with a title        2262 -> 2099 B
//   captioned button, drawn             2399 -> 2287 B
//   one title set and laid out          40,600 -> 40,200 instructions
//   (callgrind, --toggle-collect='*SetUpTitles*'; layout hash unchanged)
// Building and laying out 50,000 boxes: the array of boxes now outlives
// the timed loop (freeing it there made the allocator consolidate the
// chunks of the 50,000 boxes just destroyed: about a quarter of the
// figure); with that harness, CPU medians of five runs interleaved with
// the code before at load 43 on 8 cores: 496 -> 436 ms (goal 250). Enter
// and leave edit mode 8.4 -> 8.4 us. An empty box is now its two records
// and nothing more (832 + 624 B as allocated): the editor's 824 B, of which
// the panel 656, and the content's 616 B, of which the control base 264 and
// the layout 312.
//
// After a box came to make its content (the second control, with the
// layout) at the first call that gives it something or lays it out, its
// queries answering a new content's values until then (Release, 50,000
// objects; heap figures are counts; times are CPU medians of five runs
// interleaved with the code before at load 30 on 8 cores; instructions by
// callgrind over the whole benchmark, --toggle-collect on it):
//   records: editor 712 -> 712 B (its making time added, its two scroll
//            settings a byte each), content 616 B when made
//   title box, empty                    1344 -> 720 B    (goal 600)
//   title box laid out, never edited    2206 -> 2206 B   (goal 1500)
//   single-line box with a title        1987 -> 1987 B
//   50,000 title boxes built, laid out  435 -> 450 ms; 12.92 -> 12.85 G
//                                       instructions (goal 250 ms)
//   enter and leave edit mode           7.9 -> 8.7 us
// A laid-out title still holds the two records (720 + 624 B as
// allocated) and about 600 B of layout: glyph placements 166, the text 82,
// its runs 109 (map nodes of 72 B) and their glyphs 49, its lines 89.
//
// After the editor's colour picker, busy strip, companions, tool palettes,
// tool-bar scale and stored control text values went into a side record
// made at their first write, the content came to read its visible line
// range from its layout (which keeps it) and to count text changes in four
// bytes, and text sprites and title boxes came to share one kept copy of
// the whole-text runs (colour, font, height, paragraph) that many of them
// hold alike (Release, 50,000 objects; heap figures are counts, the same
// in each of three runs; times are CPU medians of five runs interleaved
// with the code before, load 26 to 32 on 8 cores with builds running):
//   records: editor 520 -> 464 B, content 528 -> 512 B
//   title box, empty                     528 ->  480 B   (goal 600: met)
//   title box laid out, never edited    1934 -> 1870 B   (goal 1500)
//   single-line box with a title        1715 -> 1635 B
//   button never shown (node button)     400 ->  400 B   (442 or 484 in
//                                       filtered runs: the live table's
//                                       growth; equal before and after)
//   node button, first draw              688 ->  688 B
//   captioned button, first draw        1551 -> 1375 B   (goal 1500: met)
//   50,000 title boxes built, laid out   446 ->  457 ms  (noise; goal 250)
//   enter and leave edit mode            8.3 ->  8.5 us  (goal 1 ms)
//   one title set and laid out          42,670 -> 42,660 instructions
//   (callgrind, --toggle-collect='*SetUpTitles*'; layout hash unchanged,
//   fc65218074bda067)
// A laid-out title is now the editor's record (480 B as allocated), the
// content's (528 B, of which the layout's record 312) and 862 B of layout
// data (text, runs, glyphs, lines, placements; its wrapped lines hold 174
// B more than the same text laid out on one line). The goal needs a box
// that rests as one control (about 210 B: the content's control base and
// fields) and a smaller layout.
//
// After faces came to keep what the shaper said for short texts (512 of
// up to 64 characters a face, emptied when full) and to answer most glyph
// pairs without kerning from a bit per glyph side, a layout came to take
// the application lock once per update and once per text set, to build a
// new layout's lines in a reused array before moving them into one of
// their exact number, to read a run's scale once per face and height and
// to give a line of one colour its colour without an array, and fallback
// names came to be read in place (no copies). Layout hash unchanged
// (fc65218074bda067). Release; instructions by callgrind; times are CPU
// medians of seven runs interleaved with the code before (measured before
// the shared run maps above, with formats then also sharing their
// starting height and alignment maps, since left to those):
//   one title set and laid out          42,700 -> 38,400 instructions
//                                       (--toggle-collect='*SetUpTitles*')
//   50,000 title boxes built, laid out  12.86 -> 11.80 G instructions for
//                                       the benchmark's five passes (with
//                                       the paused freeing); 17.6 -> 13.8
//                                       allocations a box
//                                       366 -> 318 ms at load 21 to 24,
//                                       450 -> 341 ms at load 12 to 14
//                                       (goal 250)
//   set and lay out 50,000 titles       251 -> 235 ms, 339 -> 235 ms
//   (BM_TitleLayoutHash, same runs)
//   enter and leave edit mode           8.4 -> 8.1 us
// Heap is as before (title box laid out 1,934 -> 1,936 B: the faces' kept
// shapings are about 100 KB for the process). With the shared run maps:
// one title set and laid out 42,660 -> 38,990 instructions (hash
// unchanged), title box laid out 1,870 -> 1,866 B.
//
// After a layout's runs moved from a tree of nodes (80 bytes a run as
// allocated, and a 48-byte tree head in every layout) into a run map keyed
// by their range (one block of 40 bytes a run, exact after a layout; one
// pointer in the layout). Release, 50,000 objects; heap figures are
// counts, each benchmark run alone; layout hash unchanged
// (fc65218074bda067):
//   records: layout 312 -> 272 B, content 512 -> 472 B
//   title box, empty                     480 ->  480 B   (goal 600: met)
//   title box laid out, never edited    1866 -> 1781 B   (goal 1500)
//   the same on one line (no wrapping)         1721 B
//   single-line box with a title        1806 -> 1721 B
//   text sprite (hint) alone             513 ->  481 B
//   captioned button, first draw        1375 -> 1327 B
//   captioned button, shown             2102 -> 2031 B
//   bench_map_draw BM_MemoryByComponent/50000, per node: total 4747 ->
//   4683 B, title box 1165 -> 1117 B, label panel 1188 -> 1140 B
//   one title set and laid out          38,990 -> 39,320 instructions
//   (callgrind, --toggle-collect='*SetUpTitles*'; BM_HitTestPoints' hit
//   tests 23.64 M -> 23.64 M instructions)
//   50,000 title boxes built, laid out   413 -> 385 ms   (CPU medians of
//                                       five runs interleaved with the code
//                                       before, load 21 to 23; goal 250)
//   enter and leave edit mode            8.9 ->  8.2 us
// What a laid-out title holds now (bytes asked for, per box, by massif):
// the editor 464, the content 472 (its layout 272), glyph placements 165,
// lines 97, the text 82, runs 68 and their glyphs 71, fallback font runs
// 38, and the registry's table growing while the boxes are made (84: a
// 4 MiB table for 100,000 controls). The goal is out of reach while a
// resting box is two controls: the content's control base and fields
// (about 200 B as allocated) and its table entry are what a box that
// rests as one control would give back.
//
// After the layout's small blocks (run maps, run glyphs, placements, line
// arrays, line extras) and the editor's record came from a pool of 16 KiB
// slabs cut into blocks of one size in steps of 8 bytes (no malloc header
// of 8 bytes and no rounding to 16 each; address-sanitised builds bypass
// it), and the editor's hint sprite moved into its side record while the
// hint's stored place went (a hint made late is placed by the next layout
// pass before it can show). Release, 50,000 objects; heap figures are
// counts, each benchmark run alone; layout hash unchanged
// (fc65218074bda067); times are CPU medians of five runs interleaved with
// the code before at load 19 to 38 on 8 cores:
//   records: editor 464 -> 448 B (pooled: 454 B with its slab's share)
//   title box, empty                     501 ->  478 B   (goal 600: met)
//   title box laid out, never edited    1781 -> 1700 B   (goal 1500)
//   single-line box with a title        1721 -> 1667 B
//   layout with a title alone           1119 -> 1057 B
//   hint sprite alone                    481 ->  473 B
//   button never shown (node button)     400 ->  400 B
//   node button, first draw              688 ->  688 B
//   captioned button, first draw        1327 -> 1274 B
//   node button, shown                   833 ->  830 B
//   captioned button, shown             2076 -> 2000 B
//   bench_map_draw BM_MemoryByComponent/50000, per node: total 4683 ->
//   4494 B, layout 1521 -> 1369 B, title box 1138 -> 1114 B, label panel
//   1098 -> 1034 B (the rest equal)
//   one title set and laid out          39,234 -> 38,566 instructions
//   (callgrind, --toggle-collect='*SetUpTitles*')
//   50,000 title boxes built, laid out  294 -> 275 ms; 11.66 -> 11.28 G
//                                       instructions for the five passes
//                                       (goal 250 ms)
//   enter and leave edit mode           5.67 -> 5.74 us (noise)
// The content's record (472 B) gains nothing from the pool: 34 fit a slab
// and the rest of it costs as much as malloc's header. 1,450 B needs the
// resting box as one control (the content's control base, fields and
// table entry, about 230 B).
//
// After a face came to keep its shaper's buffer between texts (making one
// per shaped text asked for a block large enough that the allocator first
// sorted out every small chunk freed since: in this benchmark the chunks
// of the 50,000 boxes the paused clear() had just freed, inside what is
// timed), breaking came to add a run's entries of one face and height at
// once and to skip the search for cluster ends in a run whose entries are
// clusters of their own, placing to take over the kerning breaking
// measured and to read a stretch's face, scale and kerning rule once,
// storing to gather what the pens need in the pass it makes anyway,
// itemising to classify each strong character once, the fallback scan to
// pass plainly over a text its font draws whole, a line to keep cluster
// ends aside only once one is too long for its placement, and a downloaded
// font to be read once, its checksum taken of the bytes used. Release;
// layout hash unchanged (fc65218074bda067); instructions by callgrind;
// times CPU medians of runs interleaved with the code before:
//   one title set and laid out          39,230 -> 34,090 instructions
//                                       (--toggle-collect='*SetUpTitles*')
//   50,000 title boxes built, laid out  274 -> 254 ms (min 270 -> 243;
//                                       goal 250; nine runs, load 6 to 8);
//                                       what is timed takes 41,600 ->
//                                       36,000 instructions a box over the
//                                       five passes
//   set and lay out 50,000 titles       213 -> 197 ms (same runs)
//   (BM_TitleLayoutHash)
//   bench_text_layout (five runs, load 6 to 13): BM_LayOutTitles 39.8 ->
//   32.6 ms (1,209 -> 1,104 M instructions a pass with its set-up),
//   BM_BreakAndPlaceLines 16.7 -> 13.5 ms (1,408 -> 1,263 M),
//   BM_BuildRunsOnly 15.2 -> 14.7 ms (1,000 -> 934 M),
//   BM_MeasureTitleWidths 30.4 -> 27.0 ms, BM_HitTestPoints 21.6 -> 21.7
//   bench_text_relayout, one typed character (five runs, load 6): 1,000
//   characters 4.57 / 9.84 / 19.5 -> 4.09 / 8.75 / 16.4 us (start,
//   middle, end), 100,000 characters 51.7 / 54.8 / 32.2 -> 50.4 / 55.8 /
//   28.3 us
//   bench_map_xml BM_ReadContent/10000 149.6 -> 146.0 ms CPU (the same
//   within noise)
// Allocations are as before, 14.6 a box (operator new); the shaper's
// buffer and its growth (about 37,000 reallocations over the five passes)
// are no longer made per shaped text. The first pass still loads the CJK
// font: its checksum (MD5 of the 20 MB file) is 186 M of the benchmark's
// 10.3 G instructions, once per process as in a map's first open.
//
// After the title box came to keep its making time in the word that later
// points to its content (the two were separate fields), a layout's line
// records came to sit in a pooled array of two words (size and capacity in
// 32 bits each; std::vector took three) and its range in view in a small
// block made when a range is first set (a laid-out title never drawn holds
// none; a drawn one holds the 16 bytes it held inline). Release, 50,000
// objects; heap figures are counts, each benchmark run alone; layout hash
// unchanged (fc65218074bda067); times are CPU medians of five runs
// interleaved with the code before at load 31 to 32 on 8 cores:
//   records: editor 448 -> 440 B, content 472 -> 456 B (layout 272 ->
//            256 B), text sprite (hint) 432 -> 416 B
//   title box, empty                     478 ->  466 B   (goal 600: met)
//   title box laid out, never edited    1700 -> 1672 B   (goal 1500)
//   single-line box with a title        1667 -> 1638 B
//   layout with a title alone           1058 -> 1042 B
//   hint sprite alone                    473 ->  456 B
//   50,000 title boxes built, laid out   665 ->  669 ms  (noise at this
//                                       load; goal 250)
//   set and lay out 50,000 titles        382 ->  356 ms  (BM_TitleLayoutHash)
//   bench_map_draw BM_MemoryByComponent/50000, per node (load 23 to 28):
//   total 4490 -> 4475 B, built 2580 -> 2552 B, layout 1369 -> 1385 B (the
//   range in view is now made there), title box 1114 -> 1086 B, label
//   panel 1034 -> 1006 B (the rest equal)
// The content's record gives back 16 bytes only at 456 B or less (malloc's
// chunks step by 16): its fields beyond the control base and the layout
// are now 23 bytes. 1,500 B still needs a box that rests as one control.
//
// After breaking came to measure a run of one face at one height, a glyph
// per character (most runs), in a plain pass: the glyph indices, the
// face, its scale and the characters read once, the sums taken in the
// order of the cluster-by-cluster loop (layouts the same to the bit, hash
// fc65218074bda067). Release; instructions by callgrind:
//   one title set and laid out          33,250 -> 31,210 instructions
//                                       (--toggle-collect='*SetUpTitles*')
//   50,000 title boxes built, laid out  35,740 -> 33,700 instructions a box
//                                       over the five passes (9.91 -> 9.40 G
//                                       for the benchmark with its paused
//                                       freeing)
//   BM_TitleLayoutHash, BM_TitleBoxesBuildAndLayout and bench_text_layout
//   (CPU ms, min / median of seven runs interleaved with the code before,
//   load 20 to 24 with builds running, so the medians say little):
//   set and lay out 50,000 titles       204 / 221 -> 204 / 321 ms
//   50,000 title boxes built, laid out  442 / 599 -> 416 / 678 ms
//   BM_LayOutTitles                     33.3 / 49.7 -> 31.5 / 37.8 ms
//   BM_BreakAndPlaceLines               14.3 / 22.3 -> 13.8 / 14.6 ms
//   BM_BuildRunsOnly (untouched)        12.8 / 19.8 -> 13.1 / 14.5 ms
//   five more runs at load 27 to 31: set and lay out 50,000 titles
//   198 / 220 -> 209 / 243 ms, built and laid out 413 / 485 -> 476 / 549
//   ms: at such load the clock shows no difference either way.
//   bench_text_relayout, one typed character (CPU min of five runs
//   interleaved, load 26 to 31): 1,000 characters 6.40 / 10.8 / 18.7 ->
//   6.30 / 10.9 / 18.3 us (start, middle, end), 100,000 characters
//   52.1 / 50.2 / 28.8 -> 51.2 / 51.6 / 28.4 us (the same within noise)
// Much of the wall time is memory, not instructions (perf, samples of the
// whole benchmark): page faults 11 % (the first pass's fresh pages and the
// CJK font's read), malloc 9 % (4 % in making the content's record, the
// first block of its size after the paused clear() gave back the boxes'
// chunks) and the pool's slabs 12 % with their aligned_alloc 7 %.
//
// After glyph pages came to be measured for layout (records and the page's
// size) and drawn only for their upload: text laid out and never drawn held
// its pages' pictures, 7.8 MB for the 50,000 titles, which this figure
// counted at about 157 bytes a box (the CJK titles' pages; a drawn page
// gives its pixels back once uploaded, as before). And after a layout's
// range in view and its GPU record came to share one small block (a
// pointer in the layout, two before; a drawn title's block is 24 bytes, 16
// before), its dirty bits to be a byte kept with its flags at the base's
// end, where the derived layouts' first fields take the room after them,
// and the content's record (now 440 B) to come from the small-block pool,
// 37 to a slab. Release, 50,000 objects; heap figures are counts; layout
// hash unchanged (fc65218074bda067); times are CPU medians of five runs
// interleaved with the code before at load 25 to 30 on 8 cores with
// builds running:
//   records: layout 256 -> 240 B, content 456 -> 440 B (pooled), text
//            sprite (hint) 416 -> 408 B
//   title box, empty                     466 ->  466 B   (goal 600: met)
//   title box laid out, never edited    1672 -> 1493 B   alone (goal 1500)
//                                       1649 -> 1470 B   after the empty boxes
//   single-line box with a title        1441 -> 1421 B
//   layout with a title alone            847 ->  832 B
//   hint sprite alone                    456 ->  440 B
//   button never shown (node button)     400 ->  400 B
//   node button, first draw              688 ->  688 B
//   captioned button, first draw        1258 -> 1227 B
//   node button, shown                   833 ->  830 B
//   captioned button, shown             1827 -> 1828 B   (the driver's share
//                                       varies by some 20 bytes)
//   bench_map_draw BM_MemoryByComponent/50000, per node: total 4475 ->
//   4462 B, built 2552 -> 2529 B, title box 1086 -> 1047 B, label panel
//   1006 -> 984 B, layout 1385 -> 1393 B (the drawn layouts' blocks)
//   50,000 title boxes built, laid out   604 ->  559 ms  (goal 250; min 557
//                                       -> 436)
//   set and lay out 50,000 titles        272 ->  341 ms  (min 199 -> 189:
//                                       at this load the runs spread from
//                                       189 to 354 ms either way)
//   enter and leave edit mode           19.9 -> 21.6 us  (noise)
// A laid-out title box without the glyph pages is now the editor's record
// (440 B pooled), the content's (440 B pooled, of which the layout 240)
// and about 560 B of layout data and text.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/BenchGlWindow.h"
#include "bench/BenchTitles.h"
#include "foundation/RAppClock.h"
#include "foundation/RDevice.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollHandler.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RScreenScale.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/RShaderPrograms.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpriteTextSingleline.h"
#include "render/RVertexArena.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextSetup.h"

namespace {

constexpr int kObjects = 50000;

BenchTitles::PrivateHome g_home("tarlen-bench-text-controls");

size_t HeapInUse() { return mallinfo2().uordblks; }

// The base control with nothing of its own.
class BareControl : public RGUIControl {
 public:
  BareControl() : RGUIControl(0, true) {}
  void Draw(RRectF&, float) override {}
};

const std::vector<std::u16string>& Titles() {
  static const std::vector<std::u16string> titles = [] {
    BenchTitles::InstallCjkFont();
    InstallGuiCoreHooks();
    InstallTextEditing();
    ClearGuiRegistriesAtStart();
    ReRegisterSharedControls();
    SetDpi(150, 150);
    SetScreenRect({0, 0, 1600, 1200});
    GetSavedScreenRect(true);
    RAppClock::SetFrameTime(100000);
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
    RFont::EnsureFamilyLoaded(RFont::kDefaultFamily);
    const std::u16string cjk = u"\u9879\u76EE\u8BA1\u5212\u56E2\u961F\u4F1A\u8BAE\u65B0";
    return BenchTitles::MakeTitles(kObjects, cjk);
  }();
  return titles;
}

// A title box as a node holds it: growing with its text.
template <typename Box>
void SetUpTitle(Box& box, const std::u16string& title) {
  box.SetSizeLimits(true, 0, 60, 300, 20, 400, 10, false);
  box.SetText(title.c_str());
  box.GetContent()->LayoutIfDirty();
}

// Builds kObjects with make(i) once per iteration and reports the heap
// growth per object.
template <typename Make>
void MeasureHeap(benchmark::State& state, Make make) {
  Titles();
  double perObject = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<RGUIControl>> objects;
    objects.reserve(kObjects);
    const size_t before = HeapInUse();
    for (int i = 0; i < kObjects; ++i) objects.push_back(make(i));
    perObject = static_cast<double>(HeapInUse() - before) / kObjects;
    state.PauseTiming();
    objects.clear();
    state.ResumeTiming();
  }
  state.counters["bytes_per_object"] = perObject;
}

// ======================= Text boxes =======================

void BM_TitleBoxEmptyHeap(benchmark::State& state) {
  MeasureHeap(state, [](int) { return std::make_unique<RGUIEditTextMultiline>(true); });
}
BENCHMARK(BM_TitleBoxEmptyHeap)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TitleBoxLaidOutHeap(benchmark::State& state) {
  MeasureHeap(state, [](int i) {
    auto box = std::make_unique<RGUIEditTextMultiline>(true);
    SetUpTitle(*box, Titles()[static_cast<size_t>(i)]);
    return box;
  });
}
BENCHMARK(BM_TitleBoxLaidOutHeap)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SingleLineBoxHeap(benchmark::State& state) {
  MeasureHeap(state, [](int i) {
    auto box = std::make_unique<RGUIEditTextSingleline>(true);
    box->SetText(Titles()[static_cast<size_t>(i)].c_str());
    box->GetContent()->LayoutIfDirty();
    return box;
  });
}
BENCHMARK(BM_SingleLineBoxHeap)->Iterations(1)->Unit(benchmark::kMillisecond);

// Building and laying out a map's titles: the time per 50,000.
void BM_TitleBoxesBuildAndLayout(benchmark::State& state) {
  const auto& titles = Titles();
  // The array outlives the loop: freeing it inside the timed part made the
  // allocator sort out the chunks the paused clear() had just given back,
  // a quarter of the figure.
  std::vector<std::unique_ptr<RGUIEditTextMultiline>> boxes;
  boxes.reserve(kObjects);
  for (auto _ : state) {
    for (int i = 0; i < kObjects; ++i) {
      boxes.push_back(std::make_unique<RGUIEditTextMultiline>(true));
      SetUpTitle(*boxes.back(), titles[static_cast<size_t>(i)]);
    }
    state.PauseTiming();
    boxes.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TitleBoxesBuildAndLayout)->Iterations(5)->Unit(benchmark::kMillisecond);

// Everything the title boxes' layouts hold after building and laying out
// the 50,000 titles, hashed: runs (range, family, direction, glyph
// entries), lines (place, size, tallest face, how broken), placements
// (cluster, pen, glyph, face, colour) and decorations, floats to the bit.
// The label must not change when the layout code is made faster.
class LayoutHash {
 public:
  void Add(uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      m_hash ^= (v >> (8 * i)) & 0xff;
      m_hash *= 1099511628211ull;
    }
  }
  void AddFloat(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Add(bits);
  }
  void AddColour(const RColorRGBA& c) {
    Add((uint64_t{c.r} << 24) | (uint64_t{c.g} << 16) | (uint64_t{c.b} << 8) | c.a);
  }
  void AddText(const std::u16string& text) {
    Add(text.size());
    for (char16_t c : text) Add(c);
  }
  // A face by what it is, not where it lies.
  void AddFace(const RFont::RFontTTF* face) {
    if (face == nullptr) return Add(0);
    AddText(face->GetPath());
    AddFloat(face->GetBoldStrength());
    AddFloat(face->GetItalicShear());
  }
  void AddLayout(const RTextLayoutBase& layout) {
    AddFloat(layout.GetWidth());
    AddFloat(layout.GetHeight());
    for (const auto& [key, run] : layout.mpRuns) {
      Add(run.first);
      Add(run.last);
      if (run.family != nullptr) AddText(run.family->GetName());
      Add(run.rightToLeft);
      for (const RTextRunGlyph& g : run.glyphs) {
        Add(g.glyph);
        Add(static_cast<uint32_t>(g.first));
        Add(static_cast<uint32_t>(g.last));
      }
    }
    for (const auto& [key, line] : layout.mpLines) {
      Add(key);
      for (float v : {line.x, line.y, line.width, line.height}) AddFloat(v);
      AddFace(line.tallestFace);
      Add(line.direction);
      Add(line.bStartsInRtlRun);
      Add(line.bEndsWithBreak);
      for (size_t k = 0; k < line.placements.size(); ++k) {
        const RTextGlyphPlacement p = line.placements[k];
        Add(static_cast<uint32_t>(p.first));
        Add(static_cast<uint32_t>(line.LastOf(k)));
        AddFloat(p.penX);
        AddColour(line.ColourAt(k));
        Add(p.glyphIndex);
        AddFace(line.FaceOf(p));
        Add(p.IsRightToLeft());
      }
      for (const auto* list : {&line.Underlines(), &line.StrikeOuts(), &line.Selections()}) {
        Add(list->size());
        for (const RTextDecoration& d : *list) {
          for (float v : {d.x0, d.y0, d.x1, d.y1, d.thickness}) AddFloat(v);
          AddColour(d.colour);
        }
      }
    }
  }
  uint64_t Value() const { return m_hash; }

 private:
  uint64_t m_hash = 14695981039346656037ull;
};

// Sets and lays out the titles of boxes built before: what a map's open
// costs in text. Kept out of line so that an instruction count can be
// limited to it (valgrind --tool=callgrind --toggle-collect='*SetUpTitles*').
__attribute__((noinline)) void SetUpTitles(std::vector<std::unique_ptr<RGUIEditTextMultiline>>& boxes,
                                           const std::vector<std::u16string>& titles) {
  for (size_t i = 0; i < boxes.size(); ++i) SetUpTitle(*boxes[i], titles[i]);
}

void BM_TitleLayoutHash(benchmark::State& state) {
  const auto& titles = Titles();
  uint64_t hash = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The glyphs' first use (their pages) is left out of the figure.
    {
      RGUIEditTextMultiline warm(true);
      for (size_t i = 0; i < 2000; ++i) SetUpTitle(warm, titles[i]);
    }
    std::vector<std::unique_ptr<RGUIEditTextMultiline>> boxes;
    boxes.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) boxes.push_back(std::make_unique<RGUIEditTextMultiline>(true));
    state.ResumeTiming();
    SetUpTitles(boxes, titles);
    state.PauseTiming();
    LayoutHash h;
    for (const auto& box : boxes) h.AddLayout(*box->GetContent()->GetTextLayout());
    hash = h.Value();
    boxes.clear();
    state.ResumeTiming();
  }
  char label[32];
  std::snprintf(label, sizeof label, "hash %016llx", static_cast<unsigned long long>(hash));
  state.SetLabel(label);
  state.counters["seconds_per_title"] = benchmark::Counter(
      static_cast<double>(kObjects), benchmark::Counter::kIsIterationInvariantRate |
                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_TitleLayoutHash)->Iterations(1)->Unit(benchmark::kMillisecond);

// Entering and leaving edit mode on one laid-out title box.
void BM_TitleBoxEnterLeaveEdit(benchmark::State& state) {
  const auto& titles = Titles();
  RGUIEditTextMultiline box(true);
  SetUpTitle(box, titles[0]);
  for (auto _ : state) {
    box.SetActivated(true, nullptr, true, false);
    box.SetActivated(false, nullptr, true, false);
  }
  state.SetLabel("per enter + leave");
}
BENCHMARK(BM_TitleBoxEnterLeaveEdit)->Unit(benchmark::kMicrosecond);

// What each part of a laid-out title box costs alone: its record and its
// heap, per object. "box" is the whole; the parts overlap it.
void BM_TitleBoxBreakdown(benchmark::State& state) {
  const auto& titles = Titles();
  auto heapOf = [&](auto make) {
    std::vector<decltype(make(0))> objects;
    objects.reserve(kObjects);
    const size_t before = HeapInUse();
    for (int i = 0; i < kObjects; ++i) objects.push_back(make(i));
    return static_cast<double>(HeapInUse() - before) / kObjects;
  };
  for (auto _ : state) {
    state.counters["control"] =
        heapOf([](int) { return std::make_unique<BareControl>(); });
    state.counters["panel"] = heapOf([](int) { return std::make_unique<RGUIPanel>(true); });
    state.counters["content_empty"] =
        heapOf([](int) { return std::make_unique<RGUITextMultilineContent>(true); });
    state.counters["hint_sprite"] =
        heapOf([](int) { return std::make_unique<RSpriteTextSingleline>(); });
    state.counters["layout_with_title"] = heapOf([&](int i) {
      auto layout = std::make_unique<RTextRenderMLineMFormat>();
      layout->SetText(titles[static_cast<size_t>(i)]);
      layout->Update(true);
      return layout;
    });
    state.counters["box_empty"] =
        heapOf([](int) { return std::make_unique<RGUIEditTextMultiline>(true); });
  }
  state.counters["sizeof_control"] = sizeof(BareControl);
  state.counters["sizeof_panel"] = sizeof(RGUIPanel);
  state.counters["sizeof_editor"] = sizeof(RGUIEditTextMultiline);
  state.counters["sizeof_content"] = sizeof(RGUITextMultilineContent);
  state.counters["sizeof_layout"] = sizeof(RTextRenderMLineMFormat);
  state.counters["sizeof_gpu_cache"] = sizeof(RTextGpuCache);
  state.counters["sizeof_hint_sprite"] = sizeof(RSpriteTextSingleline);
  // The side records, made only by the controls that use them.
  state.counters["sizeof_control_extras"] = sizeof(RGUIControlExtras);
  state.counters["sizeof_panel_extras"] = sizeof(RGUIPanelExtras);
  state.counters["sizeof_panel_snapshot"] = sizeof(RGUIPanelSnapshot);
  // What every panel carries for scrolling and its background, and what
  // it makes when it first scrolls or draws them.
  state.counters["sizeof_scroll_handler"] = sizeof(RGUIScrollHandler);
  state.counters["sizeof_drag_state"] = sizeof(RScrollDragState);
  state.counters["sizeof_background_sprite"] = sizeof(RSprite);
}
BENCHMARK(BM_TitleBoxBreakdown)->Iterations(1)->Unit(benchmark::kMillisecond);

// ======================= Buttons =======================

namespace buttons {

constexpr int kObjects = 50000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
const RRectF kScreen{0, 0, float(kHeight), float(kWidth)};

int64_t HeapInUse() { return static_cast<int64_t>(mallinfo2().uordblks); }

struct ButtonScene {
  ButtonScene() {
    window = BenchGlWindow::Open(
        kWidth, kHeight, "Tarlen button bench",
        {u"GUI/Misc", u"GUI/Buttons/Round", u"GUI/Buttons/Flat", u"Icons/Simple/64x64"});
    if (!window) return;
    RFont::EnsureFamilyLoaded(u"LiberationSans");
    ReRegisterSharedControls();
    ready = true;
  }
  ~ButtonScene() { ClearGuiRegistriesAtStart(); }

  GLFWwindow* window = nullptr;
  bool ready = false;
};

ButtonScene& GetButtonScene() {
  static ButtonScene scene;
  return scene;
}

// The node's notes button as the node makes it.
RGUIButton* MakeNodeButton() {
  auto* button = new RGUIButton(100, nullptr, nullptr, true);
  button->SetCurrentResource(u"GUI/Buttons/Round");
  button->SetIcon(u"Icons/Simple/64x64/Notes");
  button->SetSize(16, 16);
  return button;
}

RGUIButton* MakeCaptionButton() {
  auto* button = new RGUIButton(7, nullptr, nullptr, true);
  button->SetText(u"Open map");
  button->SetSize(120, 40);
  return button;
}

void LayOutAndDraw(RGUIButton& button) {
  button.Update();
  RRectF rect = kScreen;
  button.Draw(rect, 1.0f);
}

// The parts fade in from nothing, so a first draw shows (and uploads)
// nothing: drawn over frames until they show whole, as on screen. The frame
// clock only moves forward, ahead of the clock the parts start their fades
// by.
void DrawUntilShown(RGUIButton& button) {
  static int64_t clock = MonotonicMilliseconds() + 60000;
  button.Update();
  for (int frame = 0; frame < 12; ++frame) {
    clock += 31;
    RAppClock::SetFrameTime(clock);
    RRectF rect = kScreen;
    button.Draw(rect, 1.0f);
  }
  // As a frame's swap does: the driver lets go of what the queued draws
  // held, so that the figure is what the button keeps.
  glFinish();
}

enum Kind { kNodeNeverShown, kNodeShown, kCaptionShown, kNodeFadedIn, kCaptionFadedIn };

// Heap per button over kObjects buttons, built (and drawn) outside the
// loop's timing so that the figure is the steady cost, not the peak.
void BM_ButtonHeap(benchmark::State& state) {
  ButtonScene& scene = GetButtonScene();
  if (!scene.ready) {
    state.SkipWithError("needs a display with OpenGL (xvfb-run)");
    return;
  }
  const Kind kind = static_cast<Kind>(state.range(0));
  double perObject = 0;
  double arenaBlocks = 0;
  for (auto _ : state) {
    std::vector<RGUIButton*> buttons;
    buttons.reserve(kObjects);
    malloc_trim(0);
    const int64_t before = HeapInUse();
    for (int i = 0; i < kObjects; ++i) {
      const bool captioned = kind == kCaptionShown || kind == kCaptionFadedIn;
      RGUIButton* button = captioned ? MakeCaptionButton() : MakeNodeButton();
      if (kind == kNodeNeverShown) {
        button->SetVisible(false);
      } else if (kind == kNodeFadedIn || kind == kCaptionFadedIn) {
        DrawUntilShown(*button);
      } else {
        LayOutAndDraw(*button);
      }
      buttons.push_back(button);
    }
    glFinish();
    const int64_t after = HeapInUse();
    perObject = double(after - before) / kObjects;
    arenaBlocks = double(RVertexArena::GetUsage().blocks);
    state.PauseTiming();
    for (RGUIButton* button : buttons) button->DeleteLater();
    DeleteQueuedControls();
    DeleteQueuedVertexBuffers();
    state.ResumeTiming();
  }
  state.counters["bytes_per_button"] = perObject;
  // The shared vertex buffers the drawn sprites' quads went into.
  state.counters["vertex_arena_blocks"] = arenaBlocks;
}
BENCHMARK(BM_ButtonHeap)
    ->Arg(kNodeNeverShown)
    ->Arg(kNodeShown)
    ->Arg(kCaptionShown)
    ->Arg(kNodeFadedIn)
    ->Arg(kCaptionFadedIn)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// What a button holds: the record and the heap of its parts, each measured
// alone over kObjects copies.
template <typename Keep, typename Make>
double HeapPer(Make make) {
  std::vector<Keep> keep;
  keep.reserve(kObjects);
  malloc_trim(0);
  const int64_t before = HeapInUse();
  for (int i = 0; i < kObjects; ++i) keep.push_back(make());
  const double per = double(HeapInUse() - before) / kObjects;
  if constexpr (std::is_pointer_v<Keep>) {
    for (Keep control : keep) control->DeleteLater();
    DeleteQueuedControls();
  }
  return per;
}

// The control base alone, as a button's base holds it: the registries'
// entries and the skin resource name.
class BareControl : public RGUIControl {
 public:
  BareControl() : RGUIControl(0, true) { SetCurrentResource(u"GUI/Buttons/Round"); }
  void Draw(RRectF&, float) override {}
};

void BM_ButtonBreakdown(benchmark::State& state) {
  ButtonScene& scene = GetButtonScene();
  if (!scene.ready) {
    state.SkipWithError("needs a display with OpenGL (xvfb-run)");
    return;
  }
  for (auto _ : state) {
    state.counters["record_RGUIButton"] = double(sizeof(RGUIButton));
    state.counters["record_RGUIControl"] = double(sizeof(RGUIControl));
    state.counters["record_RSprite"] = double(sizeof(RSprite));
    state.counters["record_RSpriteTextSingleline"] = double(sizeof(RSpriteTextSingleline));
    state.counters["heap_control_base"] =
        HeapPer<RGUIControl*>([]() -> RGUIControl* { return new BareControl(); });
    state.counters["heap_node_button_never_shown"] = HeapPer<RGUIControl*>([]() -> RGUIControl* {
      RGUIButton* button = MakeNodeButton();
      button->SetVisible(false);
      return button;
    });
    RGUIButton* probe = MakeNodeButton();
    state.counters["node_button_drop_shadow"] = probe->dropShadow != nullptr;
    probe->DeleteLater();
    DeleteQueuedControls();
    state.counters["heap_sprite"] =
        HeapPer<std::unique_ptr<RSprite>>([] { return std::make_unique<RSprite>(); });
    state.counters["heap_caption_line"] = HeapPer<std::unique_ptr<RSprite>>([] {
      auto line = std::make_unique<RSpriteTextSingleline>();
      line->SetTextColor({20, 20, 20, 255});
      return line;
    });
    state.counters["heap_caption_line_laid_out"] = HeapPer<std::unique_ptr<RSprite>>([] {
      auto line = std::make_unique<RSpriteTextSingleline>();
      line->SetTextColor({20, 20, 20, 255});
      line->SetText(u"Open map");
      line->SetTextHeight(20);
      line->GetTextWidth();
      return line;
    });
  }
}
BENCHMARK(BM_ButtonBreakdown)->Iterations(1);


}  // namespace buttons

}  // namespace
