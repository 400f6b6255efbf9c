/* TVNPROG.COM: one 64 KiB segment, the program segment prefix below 0x100,
   then code, constants and initialised data (the file), then the zero-filled
   data, then at least MIN_STACK bytes of stack up to the top of the segment. The
   window's SEL_CODE and SEL_DATA descriptors mirror this one segment. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

MIN_STACK = 0x2000;
STACK_TOP = 0xFFFE;                 /* where the start-up puts SP when the block holds the whole segment */
g_PspCommandTail = 0x80;

SECTIONS
{
    . = 0x100;
    .text : { KEEP(*(.text.entry)) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .init_array : { *(.init_array .init_array.*) }
    .data : { *(.data .data.*) }
    __image_end = .;
    .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.*) *(COMMON) __bss_end = .; }
    __stack_limit = __bss_end + MIN_STACK;
    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(SIZEOF(.init_array) == 0, "TVNPROG.COM: static constructors are not run by the start-up")
ASSERT(__stack_limit <= STACK_TOP, "TVNPROG.COM: image, data and stack do not fit in 64 KiB")
