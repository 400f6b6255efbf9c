/* bootpc.bin: the boot sector at 0000:7C00, the rest of the loader right
   behind it, whole sectors; the zero-filled data after them, below the
   program's segment. The stack grows down from 7C00h. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(boot_start)

SECTIONS
{
    . = 0x7C00;
    .boot : { KEEP(*(.boot)) }
    .text : { KEEP(*(.text.entry)) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .init_array : { *(.init_array .init_array.*) }
    .data : { *(.data .data.*) . = ALIGN(512); }
    __image_end = .;
    .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.*) *(COMMON) __bss_end = .; }
    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

__loader_sectors = (__image_end - 0x7C00) / 512;

ASSERT(SIZEOF(.boot) == 512, "bootpc: the boot sector is not 512 bytes")
ASSERT(SIZEOF(.init_array) == 0, "bootpc: static constructors are not run")
ASSERT(__loader_sectors <= 64, "bootpc: the boot sector reads at most 64 sectors")
ASSERT(__bss_end <= 0x10000, "bootpc: the loader does not fit below the program's segment")
